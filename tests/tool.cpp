/*
 * Runs the built tool as a child process and prepares the data the tool tests compare against.
 * runTool starts the binary with posix_spawn inside the scratch directory, sends its standard
 * output and error to files there, waits for it to end and reads both files back. ppm builds a
 * binary colour image in memory, withoutTimes masks elapsed-time figures so outputs can be
 * compared exactly, and banner and usage hold the exact texts the tool is expected to print.
 */
#include "tool.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>

#include "support.h"

extern char** environ;

ToolRun runTool(const std::vector<std::string>& args, const std::string& dir) {
  // The binary's path is both the program to spawn and argument 0, so the arguments the caller
  // gives start at argv[1].
  std::vector<std::string> all = {MIRDASK_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Both capture files are truncated on every run, so after each call they hold only that run's
  // output.
  const std::string outPath = dir + "/.stdout", errPath = dir + "/.stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The child starts in `dir`, so relative names in the arguments are scratch files.
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid = 0;
  // posix_spawn does not search PATH, so MIRDASK_BINARY must be a path to the executable.
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ToolRun run{-1, "", ""};
  // When spawning fails the result is status -1 with empty outputs; no capture file is read.
  if (spawned != 0) return run;
  int status = 0;
  waitpid(pid, &status, 0);
  // A process killed by a signal reports 128 plus the signal number, the same numbering a shell
  // uses.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = readFile(outPath);
  run.err = readFile(errPath);
  return run;
}

std::string ppm(int w, int h, const std::function<std::vector<int>(int x, int y)>& rgb) {
  // Each value rgb returns becomes one byte, in order, pixel by pixel and row by row from the top.
  std::string file = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int v : rgb(x, y)) file.push_back(static_cast<char>(v));
  return file;
}

std::string withoutTimes(const std::string& out) {
  // The number may be in exponent form, such as 1.5e-05, so digits, the point, e, plus and minus
  // all match.
  return std::regex_replace(out, std::regex("done \\([0-9.e+-]+s\\)"), "done (Ts)");
}

const std::string banner =
    "\nMirdask 1.0 - free software, distributed without any warranty\n"
    "Local similarity of a colour image to its reference\nby the Mirdask developers\n\n";

const std::string usage =
    "\nMirdask\nUsage:\n\n"
    "-i1 img.ppm   reference image\n"
    "-i2 img.ppm   image to compare\n"
    "-space I1I2I3/LAB/LUV/O1O2O3/RGB/XYZ   color space to use (default: LUV)\n"
    "-dif lum/chro/emerg/corr/cont/fisher   difference operator\n"
    "-n file.ngb   neighbourhod to use(default: 3x3 square)\n"
    "-o img.ppm    output image\n";
