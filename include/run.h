// The whole run of the tool, callable in-process: what `main` of mirdask does.
#ifndef MIRDASK_RUN_H
#define MIRDASK_RUN_H

// Runs the tool on the command line argv[0 .. argc-1] and returns its exit status: 0 after a
// complete run; 1 for an unknown -space or -dif value; 2 when a check fails (a missing or
// malformed file included), after its report line on standard error. Usage errors and failed image
// checks end the run through endRun(1) (driver.h), which exits the process unless a handler has
// been installed. Every other exception passes to the caller.
int mirdaskMain(int argc, char** argv);

#endif
