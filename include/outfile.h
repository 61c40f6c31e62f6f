// OutFile: an output stream on a file opened for writing only, truncated when it exists and
// created with the permission bits 0664 (less the process's file-creation mask) when it does not.
// Every failed write leaves the stream bad, so a writer can tell a short or failed write.
#ifndef MIRDASK_OUTFILE_H
#define MIRDASK_OUTFILE_H

#include <ostream>
#include <streambuf>

class OutFile : public std::ostream {
 public:
  explicit OutFile(const char* name);
  ~OutFile() override;
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;

  bool isOpen() const;
  // Flushes and closes; the stream is bad afterwards when any write or the close failed.
  void close();

 private:
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(int fd);
    bool flushAll();
    int fd;

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

   private:
    bool writeAll(const char* s, std::streamsize n);
    char space[1 << 16];
  };
  Buffer buffer;
};

#endif
