// The animated PNG, written with zlib (apng_sink.h).

#include "platform/record/apng_sink.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/picture/blocks.h"
#include "platform/record/format.h"
#include "platform/record/palette64.h"

namespace qv::record {
namespace {

// The palette's entry for "as the frame before": fully transparent.
constexpr uint8_t kSame = 64;

// PNG stores its integers with the highest byte first, so the bytes are shifted out one by one
// whatever the machine's order: 640 goes out as 00 00 02 80.
void put32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

// A chunk: its length, type, data and the CRC of type and data.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  put32(out, static_cast<uint32_t>(data.size()));
  // Where the type starts, kept as an offset because the inserts below may move the vector's
  // memory. The CRC runs from here and so leaves out the length.
  const std::size_t from = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put32(out,
        static_cast<uint32_t>(crc32(0, out.data() + from, static_cast<uInt>(out.size() - from))));
}

struct Box {
  int x, y, w, h;
};

// One frame on its way to the file: its box and rows, then its compressed data.
struct Job {
  // The refresh's number; index 0 makes the job the first one.
  int64_t index;
  Box box;
  bool first;
  // The frame's time on screen as a fraction of a second, 1/60 for each job made here.
  uint16_t delay_num, delay_den;
  std::vector<uint8_t> rows;  // a filter byte (none) and the box's pixels, row after row
  std::vector<uint8_t> compressed;
  // Set under the sink's mutex once compress() has returned; until then the rows and compressed
  // data belong to the worker that took the job.
  bool done = false;
  bool failed = false;
};

// Turns each picture into a Job on the caller's thread, lets the workers compress the jobs in
// whatever order they finish, and writes them from the front of the queue, again on the caller's
// thread. The file, sequence_ and failed_ are therefore touched without the lock; the mutex guards
// the queue, next_, stopping_ and each job's done flag. frame() must be called with index 0 first,
// and not at all after finish().
class ApngSink : public FrameSink {
 public:
  ApngSink(int width, int height, int scale, int64_t frames, const std::string& path,
           const std::string& display_path)
      : display_path_(display_path), planned_(frames) {
    // The last argument is true for a picture that is not 4:3: 320x200 gives 960 against 800,
    // 320x240 gives 960 twice. The output size is then asked of the scaler, not computed here.
    blocks_.configure(width, height, scale, 3 * width != 4 * height);
    w_ = blocks_.output_width();
    h_ = blocks_.output_height();
    now_.resize(static_cast<std::size_t>(w_) * h_);
    before_.resize(now_.size());
    out_ = std::fopen(path.c_str(), "wb");
    if (out_ == nullptr) fail(errno);
    write_header();
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency() may return 0 when it cannot tell, which becomes one thread; 16 cores
    // give 8.
    const int n = static_cast<int>(std::clamp(cores, 1u, 8u));
    // Started last: if write_header() threw with threads running, destroying them unjoined would
    // end the program.
    for (int i = 0; i < n; ++i) workers_.emplace_back([this] { work(); });
  }

  ~ApngSink() override {
    stop_workers();
    if (out_ != nullptr) std::fclose(out_);
  }

  void frame(int64_t index, const Frame& picture, std::span<const int16_t>) override {
    // A list of changes that is present but empty means a repeat; a null one says nothing about
    // changes, so the pixels are compared.
    const bool repeat = picture.changed != nullptr && picture.changed_count == 0;
    auto job = std::make_unique<Job>();
    job->index = index;
    job->first = index == 0;
    job->delay_num = 1;
    job->delay_den = 60;
    if (!repeat || job->first) {
      uint8_t lut[16];
      for (int i = 0; i < 16; ++i) lut[i] = hardware_number(picture.rgb[i]);
      // The table takes each colour number straight to its display colour, so a new palette shows
      // up as changed pixels in now_.
      blocks_.scale(picture.pixels, picture.width, now_.data(), w_, lut);
    }
    if (job->first) {
      job->box = {0, 0, w_, h_};
      fill_rows(*job, false);
    } else {
      const Box b = repeat ? Box{0, 0, 0, 0} : changed_box();
      if (b.w == 0) {
        // Nothing changed: one transparent pixel over the frame before.
        job->box = {0, 0, 1, 1};
        job->rows = {0, kSame};
      } else {
        job->box = b;
        fill_rows(*job, true);
      }
    }
    // This picture becomes the one to compare with next. It must come after fill_rows(), which
    // reads both buffers; a repeat left now_ unfilled, so it must not swap.
    if (!repeat || job->first) now_.swap(before_);
    submit(std::move(job));
    ++written_;
  }

  void finish() override {
    // Every frame has to be in the file before IEND, and failed_ is final only once the last job
    // has been through write_job().
    drain(0);
    stop_workers();
    if (failed_) fail(EIO);
    std::vector<uint8_t> end;
    chunk(end, "IEND", {});
    write(end);
    // The frame count, as many as were written.
    if (written_ != planned_) {
      std::vector<uint8_t> actl;
      put32(actl, static_cast<uint32_t>(written_));
      put32(actl, 0);
      std::vector<uint8_t> bytes;
      chunk(bytes, "acTL", actl);
      // The new chunk has the same 20 bytes as the one in the header (length, type, 8 of data,
      // CRC), so it replaces that one without touching its neighbours.
      if (std::fseek(out_, actl_at_, SEEK_SET) != 0) fail(errno);
      write(bytes);
    }
    std::FILE* f = out_;
    // Cleared before closing, so that the destructor does not close the file again if fail()
    // throws.
    out_ = nullptr;
    if (std::fclose(f) != 0) fail(errno);
  }

 private:
  [[noreturn]] void fail(int error) const {
    throw RecordError("cannot write " + display_path_ + ": " + std::strerror(error));
  }

  void write(const std::vector<uint8_t>& bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size()) fail(errno);
  }

  void write_header() {
    static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> out(kSignature, kSignature + sizeof kSignature);
    std::vector<uint8_t> ihdr;
    put32(ihdr, static_cast<uint32_t>(w_));
    put32(ihdr, static_cast<uint32_t>(h_));
    ihdr.insert(ihdr.end(), {8, 3, 0, 0, 0});  // 8 bits, palette, deflate, no filter, progressive
    chunk(out, "IHDR", ihdr);
    // The offset of the acTL chunk, for finish(): 8 bytes of signature and 25 of IHDR make 33.
    actl_at_ = static_cast<long>(out.size());
    std::vector<uint8_t> actl;
    put32(actl, static_cast<uint32_t>(std::max<int64_t>(planned_, 1)));
    put32(actl, 0);  // round and round, as shared animations play
    chunk(out, "acTL", actl);
    std::vector<uint8_t> plte, trns;
    // 65 entries: the 64 display colours, opaque, then kSame, whose alpha of 0 lets the frame
    // before show through.
    for (int i = 0; i <= kSame; ++i) {
      const uint32_t c = i < kSame ? hardware_rgb(i) : 0;
      plte.insert(plte.end(), {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                               static_cast<uint8_t>(c)});
      trns.push_back(i < kSame ? 255 : 0);
    }
    chunk(out, "PLTE", plte);
    chunk(out, "tRNS", trns);
    write(out);
  }

  // The box of pixels that differ from the frame before; w 0 when none do.
  Box changed_box() const {
    // If row 3 differs in columns 10 to 12 and row 5 in columns 4 to 7, the result is {4, 3, 9,
    // 3}.
    int top = -1, bottom = -1;
    int left = w_, right = -1;
    for (int y = 0; y < h_; ++y) {
      const uint8_t* a = now_.data() + static_cast<std::size_t>(y) * w_;
      const uint8_t* b = before_.data() + static_cast<std::size_t>(y) * w_;
      if (std::memcmp(a, b, static_cast<std::size_t>(w_)) == 0) continue;
      if (top < 0) top = y;
      bottom = y;
      // The scans from both ends need no bounds test, since memcmp has just found a difference in
      // this row.
      int x0 = 0;
      while (a[x0] == b[x0]) ++x0;
      int x1 = w_ - 1;
      while (a[x1] == b[x1]) --x1;
      left = std::min(left, x0);
      right = std::max(right, x1);
    }
    if (top < 0) return {0, 0, 0, 0};
    return {left, top, right - left + 1, bottom - top + 1};
  }

  // The box's rows, each after its filter byte; with `transparent`, a pixel as in the frame
  // before is the transparent entry.
  void fill_rows(Job& job, bool transparent) const {
    const Box& b = job.box;
    // One more byte than pixels in each row: a box of 3x2 takes 8 bytes.
    job.rows.resize(static_cast<std::size_t>(b.w + 1) * b.h);
    uint8_t* o = job.rows.data();
    for (int y = b.y; y < b.y + b.h; ++y) {
      *o++ = 0;
      const uint8_t* a = now_.data() + static_cast<std::size_t>(y) * w_ + b.x;
      if (!transparent) {
        std::memcpy(o, a, static_cast<std::size_t>(b.w));
        o += b.w;
        continue;
      }
      const uint8_t* p = before_.data() + static_cast<std::size_t>(y) * w_ + b.x;
      for (int x = 0; x < b.w; ++x) *o++ = a[x] == p[x] ? kSame : a[x];
    }
  }

  // ---- The compressing threads ----------------------------------------------------------

  void submit(std::unique_ptr<Job> job) {
    // Holds back a caller that outruns the workers: with 8 of them at most 16 jobs remain before
    // this one is added, which bounds the memory used.
    drain(2 * static_cast<int>(workers_.size()));
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(job));
    }
    work_.notify_one();
  }

  // Writes the finished jobs at the front, waiting until at most `keep` are left.
  void drain(int keep) {
    std::unique_lock lock(mutex_);
    for (;;) {
      while (!queue_.empty() && queue_.front()->done) {
        std::unique_ptr<Job> job = std::move(queue_.front());
        queue_.pop_front();
        // next_ is a position in the queue, and popping the front moves every job down by one. It
        // is at least 1 here, because a finished job was taken before.
        --next_;  // a finished job was taken
        // Released during the file write so that the workers can go on. The queue's front stays
        // put meanwhile, as only this thread adds or removes jobs.
        lock.unlock();
        write_job(*job);
        lock.lock();
      }
      if (static_cast<int>(queue_.size()) <= keep) return;
      // Any finished job wakes this, not just the front one, so the loop looks again before it
      // writes or returns.
      finished_.wait(lock);
    }
  }

  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      work_.wait(lock, [this] { return stopping_ || next_ < queue_.size(); });
      // Reached only when stopping: a worker leaves once no untaken job remains, so jobs already
      // queued are still compressed.
      if (next_ >= queue_.size()) return;
      // The pointer stays good without the lock: the queue owns the Job through a unique_ptr, and
      // drain() does not remove it before done is set.
      Job* job = queue_[next_].get();
      ++next_;
      lock.unlock();
      compress(*job);
      lock.lock();
      job->done = true;
      finished_.notify_all();
    }
  }

  // May be called twice, by finish() and then the destructor; the second call finds no threads to
  // join.
  void stop_workers() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& t : workers_) t.join();
    workers_.clear();
  }

  static void compress(Job& job) {
    // The largest size zlib can need; compress2() replaces it with the size used, to which the
    // buffer is then cut.
    uLongf size = compressBound(static_cast<uLong>(job.rows.size()));
    job.compressed.resize(size);
    if (compress2(job.compressed.data(), &size, job.rows.data(),
                  static_cast<uLong>(job.rows.size()), Z_BEST_SPEED) != Z_OK) {
      job.failed = true;
      return;
    }
    job.compressed.resize(size);
    job.rows = {};
  }

  void write_job(const Job& job) {
    if (job.failed) failed_ = true;
    // After one failure no later frame is written either, as each one builds on the frame before.
    // finish() reports it.
    if (failed_) return;
    std::vector<uint8_t> out;
    std::vector<uint8_t> fctl;
    // fcTL and fdAT share one count, and IDAT has no number: frame 0 uses 0, frame 1 uses 1 and 2,
    // frame 2 uses 3 and 4.
    put32(fctl, sequence_++);
    put32(fctl, static_cast<uint32_t>(job.box.w));
    put32(fctl, static_cast<uint32_t>(job.box.h));
    put32(fctl, static_cast<uint32_t>(job.box.x));
    put32(fctl, static_cast<uint32_t>(job.box.y));
    put16(fctl, job.delay_num);
    put16(fctl, job.delay_den);
    fctl.push_back(0);                  // dispose: leave the frame as it is
    fctl.push_back(job.first ? 0 : 1);  // blend: the first replaces, the rest go over
    chunk(out, "fcTL", fctl);
    if (job.first) {
      chunk(out, "IDAT", job.compressed);
    } else {
      std::vector<uint8_t> fdat;
      put32(fdat, sequence_++);
      fdat.insert(fdat.end(), job.compressed.begin(), job.compressed.end());
      chunk(out, "fdAT", fdat);
    }
    write(out);
  }

  std::string display_path_;
  int64_t planned_;
  int64_t written_ = 0;
  picture::BlockScaler blocks_;
  int w_ = 0, h_ = 0;
  std::vector<uint8_t> now_, before_;  // the display colours of this frame and the one before
  std::FILE* out_ = nullptr;
  long actl_at_ = 0;
  uint32_t sequence_ = 0;
  bool failed_ = false;

  std::mutex mutex_;
  std::condition_variable work_, finished_;
  std::deque<std::unique_ptr<Job>> queue_;  // in frame order; the front is written first
  std::size_t next_ = 0;                    // the first job no thread has taken
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace

// The file is created and its header written before this returns; a failure of either throws
// RecordError.
std::unique_ptr<FrameSink> open_apng(int width, int height, int scale, int64_t frames,
                                     const std::string& path, const std::string& display_path) {
  return std::make_unique<ApngSink>(width, height, scale, frames, path, display_path);
}

}  // namespace qv::record
