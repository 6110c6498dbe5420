/*
 * Reads code records from files or from a list in memory, analyses them on several threads and
 * passes each record with its facts to the caller's consumer in input order. ScanList starts one
 * reader thread and the analysing threads, and consumes on the calling thread; the batches that
 * travel between them are shared under a single mutex. Around the scan stand helpers for callers
 * that keep little per code: certificates packed to bits, a short form of a record's place,
 * default limits for memory and temporary files, and a text buffer that moves to disk when it
 * grows.
 */
#include "sdcodes/lists/list_scan.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "run/input_open.h"
#include "sdcodes/lists/usable_cpus.h"

namespace sdcodes {

// A fifth of the physical memory, or 1 GiB when the system does not report its size; 16 GiB gives
// about 3.2 GiB.
std::size_t DefaultListMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page <= 0) return std::size_t{1} << 30;
  return static_cast<std::size_t>(pages) * static_cast<std::size_t>(page) / 5;
}

// An empty TMPDIR counts as unset.
std::string DefaultTmpdir() {
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

// Divides by 1024 until the value is below 1024 or the unit is TiB, so 1536 gives "1.5 KiB" and
// larger sizes stay in TiB.
std::string MemoryText(std::size_t bytes) {
  static const char* const kUnits[] = {"bytes", "KiB", "MiB", "GiB", "TiB"};
  double value = static_cast<double>(bytes);
  int unit = 0;
  while (value >= 1024 && unit < 4) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  if (unit == 0) {
    std::snprintf(text, sizeof text, "%zu bytes", bytes);
  } else {
    std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  }
  return text;
}

// Lays the k rows of n bits end to end, high bit first. The rows are ORed in, so a row must have
// no bit at position n or above, or it would spill into its neighbour. UnpackCertificate needs the
// same k and n, since neither is stored.
PackedCertificate PackCertificate(const std::array<Word, kMaxDimension>& rows, int k, int n) {
  PackedCertificate packed{};
  std::size_t bit = 0;  // bits placed so far, from the top of packed[0]
  for (int i = 0; i < k; ++i, bit += static_cast<std::size_t>(n)) {
    const std::uint64_t row = rows[static_cast<std::size_t>(i)];
    const std::size_t word = bit / 64, offset = bit % 64;
    const std::size_t end = offset + static_cast<std::size_t>(n);  // n <= 42 < 64
    if (end <= 64) {
      packed[word] |= row << (64 - end);
    } else {  // the row straddles two words
      // With n = 42, row 1 starts at offset 42 and ends at 84: its top 22 bits (row >> 20) fill
      // the first word, and its low 20 bits (row << 44) open the next. Here end lies between 65
      // and 105, which keeps both shifts between 1 and 63.
      packed[word] |= row >> (end - 64);
      packed[word + 1] |= row << (128 - end);
    }
  }
  return packed;
}

std::array<Word, kMaxDimension> UnpackCertificate(const PackedCertificate& packed, int k, int n) {
  std::array<Word, kMaxDimension> rows{};
  const std::uint64_t mask = (std::uint64_t{1} << n) - 1;
  std::size_t bit = 0;
  for (int i = 0; i < k; ++i, bit += static_cast<std::size_t>(n)) {
    const std::size_t word = bit / 64, offset = bit % 64;
    const std::size_t end = offset + static_cast<std::size_t>(n);
    std::uint64_t row;
    if (end <= 64) {
      row = packed[word] >> (64 - end);
    } else {
      row = packed[word] << (end - 64) | packed[word + 1] >> (128 - end);
    }
    // The shifts leave the tail of the preceding row above bit n-1; the mask removes it.
    rows[static_cast<std::size_t>(i)] = row & mask;
  }
  return rows;
}

// Keeps the serial as a number where that number prints back to the same text, and otherwise
// stores the text in side_ under the ordinal. Ordinals must rise from call to call, because Who
// finds side_ entries by binary search.
RecordPlace PlaceNames::Keep(const CodeRecord& r, std::uint64_t ordinal) {
  RecordPlace p;
  p.ordinal = ordinal;
  p.file = r.file;
  p.line = r.line;
  // Nineteen digits always fit in 64 bits, while twenty may not. A leading zero would be lost as a
  // number ("007" would print as 7), but "0" alone is fine.
  const bool plain = !r.serial.empty() && r.serial.size() <= 19 &&
                     (r.serial.size() == 1 || r.serial[0] != '0');
  if (plain) {
    p.serial = std::strtoull(r.serial.c_str(), nullptr, 10);
  } else {
    p.serial = kSideSerial;
    side_.emplace_back(ordinal, r.serial);
  }
  return p;
}

// files must be the list that the record's file index refers to. A side serial with no entry for
// its ordinal prints as empty.
std::string PlaceNames::Who(const std::vector<std::string>& files, const RecordPlace& p) const {
  std::string serial;
  if (p.serial != kSideSerial) {
    serial = std::to_string(p.serial);
  } else {
    const auto it = std::lower_bound(side_.begin(), side_.end(), p.ordinal,
                                     [](const auto& e, std::uint64_t o) { return e.first < o; });
    if (it != side_.end() && it->first == p.ordinal) serial = it->second;
  }
  return files[static_cast<std::size_t>(p.file)] + ":" + std::to_string(p.line) + " serial " +
         serial;
}

namespace {

constexpr std::size_t kBatch = 256;  // records analysed by one thread at a time

// facts[i] belongs to records[i]. The vectors keep their capacity when a batch is recycled.
struct Batch {
  std::vector<CodeRecord> records;
  std::vector<CodeFacts> facts;
  bool analysed = false;
};

// The hand-over between the reader, the analysing threads and the caller.
// Batches go to `work` for the threads and to `order` for the caller, who
// takes them from the front of `order` once analysed; at most `limit`
// batches are in flight, which bounds the memory.
struct Pipeline {
  std::mutex mutex;
  std::condition_variable changed;
  // Both queues hold plain pointers to the same batches; the caller takes ownership back when it
  // removes one from order.
  std::deque<Batch*> work;
  std::deque<Batch*> order;
  std::vector<std::unique_ptr<Batch>> spare;  // recycled batches
  // Counts batches handed over and not yet consumed, including the one the caller is working on.
  std::size_t in_flight = 0;
  std::size_t limit = 0;
  bool reading_done = false;
  bool stop = false;
};

// Progress: codes done, and the share of the input's bytes read, which
// gives the estimate of the time left.
struct ProgressMeter {
  bool enabled = false;
  bool terminal = false;
  const char* what = "";
  std::chrono::steady_clock::time_point start, last;
  std::size_t known_total = 0;  // codes, for a list in memory
  long long total_bytes = 0;    // of the files, for files
  // Atomic because the reader thread writes these two while the calling thread computes the
  // fraction.
  std::atomic<long long> done_bytes{0};
  std::atomic<int> current_fd{-1};
  bool printed = false;  // a short scan ends without a progress line

  double Fraction(std::size_t codes) const {
    if (known_total > 0) return static_cast<double>(codes) / static_cast<double>(known_total);
    if (total_bytes <= 0) return 0;
    long long bytes = done_bytes.load();
    const int fd = current_fd.load();
    // The position within the file being read refines the sum of finished files. Where lseek
    // fails, as on a pipe, nothing is added.
    if (fd >= 0) {
      const off_t at = lseek(fd, 0, SEEK_CUR);
      if (at > 0) bytes += at;
    }
    return std::min(1.0, static_cast<double>(bytes) / static_cast<double>(total_bytes));
  }

  // Prints at most once a second on a terminal, where the line overwrites itself, and every ten
  // seconds otherwise. The final call closes the line only if one was printed before.
  void Tick(std::size_t codes, bool final) {
    if (!enabled) return;
    const auto now = std::chrono::steady_clock::now();
    if (!final && now - last < std::chrono::seconds(terminal ? 1 : 10)) return;
    if (final && !printed) return;
    last = now;
    printed = true;
    const char* const begin = terminal ? "\r" : "";
    if (final) {
      std::fprintf(stderr, "%s%s: %zu of %zu codes\n", begin, what, codes, codes);
      return;
    }
    const double fraction = Fraction(codes);
    const double elapsed = std::chrono::duration<double>(now - start).count();
    char estimate[96] = "";
    // Too small a share gives no usable estimate, and zero would divide by zero. At 30 s elapsed
    // and a fraction of 0.25, 30 * 0.75 / 0.25 gives 90 s left.
    if (fraction > 0.001) {
      const double left = elapsed * (1 - fraction) / fraction;
      if (left < 120) {
        std::snprintf(estimate, sizeof estimate, " (%.0f%% of the input, about %.0f s left)",
                      100 * fraction, left);
      } else {
        std::snprintf(estimate, sizeof estimate, " (%.0f%% of the input, about %.0f min left)",
                      100 * fraction, left / 60);
      }
    }
    if (known_total > 0) {
      std::fprintf(stderr, "%s%s: %zu of %zu codes%s%s", begin, what, codes, known_total, estimate,
                   terminal ? "" : "\n");
    } else {
      std::fprintf(stderr, "%s%s: %zu codes%s%s", begin, what, codes, estimate,
                   terminal ? "" : "\n");
    }
    std::fflush(stderr);
  }
};

}  // namespace

// Returns false with error set when an input cannot be opened or read to its end; by then consume
// has already received the records read before the failure, so the caller must discard what it
// gathered. consume runs on the calling thread alone and needs no locking of its own.
bool ScanList(const ListSource& source, const ScanOptions& options, const char* what,
              ListText& text, const ScanConsumer& consume, std::string& error) {
  const int jobs = options.jobs > 0 ? options.jobs : UsableCpus();
  Pipeline p;
  // With 8 jobs this is 36 batches, or at most 9216 records in flight.
  p.limit = 4 * static_cast<std::size_t>(jobs) + 4;

  ProgressMeter meter;
  meter.enabled = options.progress;
  meter.terminal = isatty(STDERR_FILENO) != 0;
  meter.what = what;
  meter.start = meter.last = std::chrono::steady_clock::now();
  if (source.list != nullptr) {
    meter.known_total = source.list->records.size();
  } else {
    for (const std::string& path : source.paths) {
      struct stat st {};
      if (stat(path.c_str(), &st) == 0) meter.total_bytes += st.st_size;
    }
  }

  auto analyse = [&p]() {
    auto scratch = NewAnalysisScratch();
    std::unique_lock<std::mutex> lock(p.mutex);
    for (;;) {
      // A thread leaves only when work is empty, so batches still queued at the end of reading are
      // analysed first.
      p.changed.wait(lock, [&] { return !p.work.empty() || p.stop || p.reading_done; });
      if (p.work.empty()) {
        if (p.stop || p.reading_done) break;
        continue;
      }
      Batch* b = p.work.front();
      p.work.pop_front();
      // The analysis runs without the lock; the batch is out of work, so no other thread analyses
      // it.
      lock.unlock();
      b->facts.resize(b->records.size());
      for (std::size_t i = 0; i < b->records.size(); ++i)
        AnalyseCode(b->records[i], *scratch, b->facts[i]);
      lock.lock();
      b->analysed = true;
      p.changed.notify_all();
    }
    lock.unlock();
    ReleaseNautyThreadStorage();
  };

  // The reader: fills batches and hands them over, waiting while too many
  // are in flight.
  std::unique_ptr<Batch> filling;
  auto hand_over = [&p, &filling]() {
    std::unique_lock<std::mutex> lock(p.mutex);
    p.changed.wait(lock, [&] { return p.in_flight < p.limit || p.stop; });
    if (p.stop) {
      filling->records.clear();
      return;
    }
    // Ownership passes to the queues here, and the reader must not touch this batch again.
    Batch* b = filling.release();
    ++p.in_flight;
    p.work.push_back(b);
    p.order.push_back(b);
    if (!p.spare.empty()) {
      filling = std::move(p.spare.back());
      p.spare.pop_back();
    }
    p.changed.notify_all();
    lock.unlock();
    if (!filling) filling = std::make_unique<Batch>();
    filling->records.clear();
    // A recycled batch still carries true from its last use, and the caller would take it before
    // its new records were analysed.
    filling->analysed = false;
  };
  const RecordHandler take = [&](const CodeRecord& r) {
    filling->records.push_back(r);
    if (filling->records.size() == kBatch) hand_over();
  };
  std::string read_error;
  auto read = [&]() {
    filling = std::make_unique<Batch>();
    if (source.list != nullptr) {
      for (const CodeRecord& r : source.list->records) take(r);
      text.files = source.list->files;
      text.problems = source.list->problems;
      text.notes = source.list->notes;
    } else {
      CodeList reader_text;
      for (const std::string& path : source.paths) {
        std::FILE* file = nullptr;
        int errno_value = 0;
        int fd = -1;
        const InputOpen opened = OpenInputFile(path.c_str(), file, errno_value, &fd);
        if (opened != InputOpen::kOpened) {
          char why[600];
          DescribeInputOpen(opened, errno_value, path.c_str(), why, sizeof why);
          read_error = why;
          break;
        }
        // Published only while the file is being read, and withdrawn before the file is closed.
        meter.current_fd = fd;
        const bool ok = ReadCodeStream(file, path, reader_text, take);
        meter.current_fd = -1;
        struct stat st {};
        if (fstat(fd, &st) == 0) meter.done_bytes += st.st_size;
        std::fclose(file);
        if (!ok) {
          read_error = "\"" + path + "\" cannot be read to its end (a read error or damaged "
                       "compressed data)";
          break;
        }
      }
      text.files = source.paths;
      text.problems = std::move(reader_text.problems);
      text.notes = std::move(reader_text.notes);
    }
    // The last, partly filled batch must be queued before reading_done is set, since the caller
    // stops once order is empty and reading is done.
    if (!filling->records.empty()) hand_over();
    std::lock_guard<std::mutex> lock(p.mutex);
    p.reading_done = true;
    p.changed.notify_all();
  };

  std::vector<std::thread> threads;
  for (int t = 0; t < jobs; ++t) threads.emplace_back(analyse);
  std::thread reader(read);

  std::size_t codes = 0;
  for (;;) {
    std::unique_lock<std::mutex> lock(p.mutex);
    // Waits for the front batch even if later ones are ready, which keeps the input order whatever
    // thread finishes first.
    p.changed.wait(lock, [&] {
      return (!p.order.empty() && p.order.front()->analysed) || (p.order.empty() && p.reading_done);
    });
    if (p.order.empty()) break;
    std::unique_ptr<Batch> b(p.order.front());
    p.order.pop_front();
    lock.unlock();
    // Consuming without the lock lets the other threads go on. The batch still counts as in
    // flight, so a slow consumer eventually holds back the reader.
    for (std::size_t i = 0; i < b->records.size(); ++i) consume(b->records[i], b->facts[i]);
    codes += b->records.size();
    meter.Tick(codes, false);
    lock.lock();
    --p.in_flight;
    p.spare.push_back(std::move(b));
    p.changed.notify_all();
  }
  // read_error and text are written by the reader without the lock, so they may be used only after
  // this join.
  reader.join();
  {
    std::lock_guard<std::mutex> lock(p.mutex);
    p.stop = true;
    p.changed.notify_all();
  }
  for (std::thread& t : threads) t.join();
  meter.Tick(codes, true);
  if (!read_error.empty()) {
    error = read_error;
    return false;
  }
  return true;
}

}  // namespace sdcodes

namespace sdcodes {

TextSpool::~TextSpool() {
  if (file_ != nullptr) std::fclose(file_);
}

// Text stays in memory up to 1 MiB; the line that would pass this moves everything to a temporary
// file, the old text first, so the order is kept. failed_ is never cleared here, so a file that
// could not be created is not tried again.
void TextSpool::Add(const std::string& line) {
  empty_ = false;
  constexpr std::size_t kInMemory = 1 << 20;
  if (file_ == nullptr && memory_.size() + line.size() > kInMemory && !failed_) {
    std::string name = folder_ + "/sdcodes-text-XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd >= 0) {
      // Without a name the file vanishes when it is closed, even if the process is killed.
      unlink(name.c_str());
      file_ = fdopen(fd, "w+");
      if (file_ == nullptr) close(fd);
    }
    if (file_ == nullptr) {
      failed_ = true;  // kept in memory after all
    } else if (std::fwrite(memory_.data(), 1, memory_.size(), file_) != memory_.size()) {
      failed_ = true;
    }
    // Swapping with an empty string gives the buffer back, which clear() need not do.
    if (file_ != nullptr) std::string().swap(memory_);
  }
  if (file_ != nullptr) {
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size()) failed_ = true;
  } else {
    memory_ += line;
  }
}

// Returns false if spooling failed at some point, even when the text was kept in memory and copied
// in full.
bool TextSpool::CopyTo(std::FILE* out) {
  if (file_ == nullptr) {
    std::fwrite(memory_.data(), 1, memory_.size(), out);
    return !failed_;
  }
  // Buffered text must reach the file before reading starts. A failure is noted in failed_ because
  // rewind clears the stream's error flag.
  if (std::fflush(file_) != 0) failed_ = true;
  std::rewind(file_);
  char block[1 << 16];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, file_)) > 0) std::fwrite(block, 1, got, out);
  return !failed_ && std::ferror(file_) == 0;
}

}  // namespace sdcodes
