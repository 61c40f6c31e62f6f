/*
 * An output stream that writes to a file descriptor opened with POSIX calls, through a fixed
 * buffer of its own. Characters collect in the buffer until it fills, a sync is requested or the
 * stream is closed. Then all pending bytes go out through repeated write calls. A failed open sets
 * failbit, and a failed flush or close sets badbit.
 */
#include "outfile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

OutFile::Buffer::Buffer(int fd) : fd(fd) { setp(space, space + sizeof space); }

bool OutFile::Buffer::writeAll(const char* s, std::streamsize n) {
  while (n > 0) {
    ssize_t done = ::write(fd, s, static_cast<std::size_t>(n));
    // A write interrupted by a signal is retried; any other error, or a write of zero bytes, ends
    // the attempt with failure.
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    s += done;
    n -= done;
  }
  return true;
}

bool OutFile::Buffer::flushAll() {
  bool ok = fd >= 0 && writeAll(pbase(), pptr() - pbase());
  setp(space, space + sizeof space);
  return ok;
}

OutFile::Buffer::int_type OutFile::Buffer::overflow(int_type c) {
  if (!flushAll()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

std::streamsize OutFile::Buffer::xsputn(const char* s, std::streamsize n) {
  // A block that fits in the remaining space is only copied; a larger one first flushes the
  // buffer.
  if (n <= epptr() - pptr()) {
    traits_type::copy(pptr(), s, static_cast<std::size_t>(n));
    pbump(static_cast<int>(n));
    return n;
  }
  // A large block goes straight to the file after what is buffered.
  if (!flushAll() || !writeAll(s, n)) return 0;
  return n;
}

int OutFile::Buffer::sync() { return flushAll() ? 0 : -1; }

OutFile::OutFile(const char* name)
    : std::ostream(nullptr), buffer(::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0664)) {
  rdbuf(&buffer);
  if (buffer.fd < 0) setstate(std::ios::failbit);
}

OutFile::~OutFile() {
  if (buffer.fd >= 0) close();
}

bool OutFile::isOpen() const { return buffer.fd >= 0; }

void OutFile::close() {
  if (buffer.fd < 0) return;
  bool ok = buffer.flushAll();
  if (::close(buffer.fd) != 0) ok = false;
  buffer.fd = -1;
  if (!ok) setstate(std::ios::badbit);
}
