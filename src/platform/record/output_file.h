// output_file.h: a recording's file is never seen half-written under its name. It is written
// under a hidden name beside it, in the same folder (so that moving it into place is one
// rename on the same file system), and renamed to its name only once complete; given up, the
// hidden file is removed. Platform-internal.
#pragma once

#include <string>

#include "platform/core/internal.h"

namespace qv::record {

class OutputFile {
 public:
  // Makes the hidden file beside `path`. Throws RecordError naming the cause: a folder that
  // does not exist or cannot be written, a path that names a folder.
  explicit OutputFile(const std::string& path);
  ~OutputFile();  // removes the hidden file unless committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Where to write meanwhile.
  const std::string& temporary() const { return temporary_; }
  // The hidden file under its name, replacing a file of that name (`replace`), or else only
  // where no file has it (false when one does: nothing is changed). Throws RecordError.
  bool commit(bool replace = true);
  // Another name to commit to, beside the first.
  void retarget(const std::string& path) { path_ = path; }

 private:
  std::string path_;
  std::string temporary_;
  bool committed_ = false;
};

}  // namespace qv::record
