// Running the built mirdask executable in tests, and writing small images for it.
#ifndef MIRDASK_TEST_TOOL_H
#define MIRDASK_TEST_TOOL_H

#include <functional>
#include <string>
#include <vector>

struct ToolRun {
  int status;  // the exit status, or 128 + the signal that ended the process
  std::string out;
  std::string err;
};

// Runs mirdask with these arguments (argument 0 is added), in `dir`.
ToolRun runTool(const std::vector<std::string>& args, const std::string& dir);

// A binary PPM of w by h pixels whose samples are rgb(x, y) = {r, g, b}.
std::string ppm(int w, int h, const std::function<std::vector<int>(int x, int y)>& rgb);

// Standard output with every "done (<seconds>s)" figure replaced by "done (Ts)".
std::string withoutTimes(const std::string& out);

// The banner lines the tool starts with.
extern const std::string banner;
// The usage text the tool writes on standard error.
extern const std::string usage;

#endif
