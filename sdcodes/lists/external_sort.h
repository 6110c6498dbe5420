// Sorting more items than memory holds: items are gathered in a buffer of a
// fixed size; a full buffer is sorted (in slices on several threads, merged
// as it is written) and spilled as a run to an unnamed temporary file; at
// the end the runs are merged, at most kMergeFanIn at a time, into one
// stream in order.  A list that fits in the buffer never touches the disk.
//
// Items are plain fixed-size records (trivially copyable), written to the
// runs as bytes.  The temporary files are unlinked as soon as they are
// created, so nothing is left behind whatever way the program ends.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <queue>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace sdcodes {

constexpr std::size_t kMergeFanIn = 64;  // runs merged at once (open files, buffers)

template <typename T, typename Less>
class ExternalSorter {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  // memory: bytes for the buffer (at least one item); folder: where runs go;
  // threads: for sorting a full buffer.
  ExternalSorter(std::size_t memory, std::string folder, int threads, Less less = Less())
      : capacity_(std::max<std::size_t>(1, memory / sizeof(T))),
        memory_(memory),
        folder_(std::move(folder)),
        threads_(std::max(1, threads)),
        less_(less) {}

  ExternalSorter(const ExternalSorter&) = delete;
  ExternalSorter& operator=(const ExternalSorter&) = delete;
  ~ExternalSorter() {
    for (std::FILE* f : runs_)
      if (f != nullptr) std::fclose(f);
  }

  // False once a spill has failed (error() says why); items are then lost.
  bool Add(const T& item) {
    if (!error_.empty()) return false;
    if (buffer_.capacity() == 0) buffer_.reserve(capacity_);
    buffer_.push_back(item);
    ++count_;
    if (buffer_.size() == capacity_) return Spill();
    return true;
  }

  // After the last Add: prepares the reading in order.
  bool Finish() {
    if (!error_.empty()) return false;
    if (runs_.empty()) {  // everything in memory
      SortBuffer();
      ordered_ = true;
      return true;
    }
    if (!buffer_.empty() && !Spill()) return false;
    std::vector<T>().swap(buffer_);
    while (runs_.size() > kMergeFanIn) {
      std::vector<std::FILE*> merged;
      for (std::size_t first = 0; first < runs_.size(); first += kMergeFanIn) {
        const std::size_t last = std::min(runs_.size(), first + kMergeFanIn);
        if (last - first == 1) {
          merged.push_back(runs_[first]);
          runs_[first] = nullptr;
          continue;
        }
        std::FILE* out = NewRun();
        if (out == nullptr) return false;
        StartMerge(first, last);
        T item;
        while (NextMerged(item))
          if (std::fwrite(&item, sizeof item, 1, out) != 1) return Fail("cannot write");
        if (!error_.empty()) return false;
        if (!Rewind(out)) return false;
        for (std::size_t r = first; r < last; ++r) {
          std::fclose(runs_[r]);
          runs_[r] = nullptr;
        }
        merged.push_back(out);
      }
      runs_ = std::move(merged);
    }
    StartMerge(0, runs_.size());
    return error_.empty();
  }

  // The items in order, one per call; false at the end (or on a read error:
  // see error()).
  bool Next(T& item) {
    if (ordered_) {
      if (position_ == buffer_.size()) return false;
      item = buffer_[position_++];
      return true;
    }
    return NextMerged(item);
  }

  std::size_t count() const { return count_; }
  std::size_t spilled_runs() const { return spilled_; }
  const std::string& error() const { return error_; }

 private:
  struct Head {
    T item;
    std::size_t run;
  };

  bool Fail(const char* what) {
    if (error_.empty())
      error_ = std::string(what) + " a temporary file in \"" + folder_ + "\" (" +
               std::strerror(errno != 0 ? errno : EIO) + ")";
    return false;
  }

  std::FILE* NewRun() {
    std::string name = folder_ + "/sdcodes-sort-XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) {
      Fail("cannot create");
      return nullptr;
    }
    unlink(name.c_str());
    std::FILE* f = fdopen(fd, "w+b");
    if (f == nullptr) {
      close(fd);
      Fail("cannot open");
      return nullptr;
    }
    // A share of the memory per run being merged, at most a megabyte.
    const std::size_t each = std::clamp<std::size_t>(memory_ / (kMergeFanIn + 1), 1 << 12, 1 << 20);
    std::setvbuf(f, nullptr, _IOFBF, each);
    return f;
  }

  bool Rewind(std::FILE* f) {
    if (std::fflush(f) != 0 || std::ferror(f) != 0) return Fail("cannot write");
    std::rewind(f);
    return true;
  }

  // Sorts slices of the buffer on the threads; the slices are then merged
  // by whoever reads them (SortBuffer merges in place for the in-memory
  // case, Spill merges while writing).
  std::vector<std::size_t> SortSlices() {
    const std::size_t n = buffer_.size();
    const std::size_t slices = std::min<std::size_t>(static_cast<std::size_t>(threads_),
                                                     std::max<std::size_t>(1, n / 4096));
    std::vector<std::size_t> bounds(slices + 1);
    for (std::size_t s = 0; s <= slices; ++s) bounds[s] = n * s / slices;
    std::vector<std::thread> workers;
    for (std::size_t s = 1; s < slices; ++s)
      workers.emplace_back(
          [&, s] { std::sort(buffer_.begin() + bounds[s], buffer_.begin() + bounds[s + 1], less_); });
    std::sort(buffer_.begin() + bounds[0], buffer_.begin() + bounds[1], less_);
    for (std::thread& w : workers) w.join();
    return bounds;
  }

  void SortBuffer() {
    std::vector<std::size_t> bounds = SortSlices();
    // Pairwise in-place merges of neighbouring slices.
    while (bounds.size() > 2) {
      std::vector<std::size_t> next{0};
      for (std::size_t s = 0; s + 2 < bounds.size(); s += 2) {
        std::inplace_merge(buffer_.begin() + bounds[s], buffer_.begin() + bounds[s + 1],
                           buffer_.begin() + bounds[s + 2], less_);
        next.push_back(bounds[s + 2]);
      }
      if (bounds.size() % 2 == 0) next.push_back(bounds.back());
      bounds = std::move(next);
    }
  }

  bool Spill() {
    const std::vector<std::size_t> bounds = SortSlices();
    std::FILE* out = NewRun();
    if (out == nullptr) return false;
    runs_.push_back(out);
    ++spilled_;
    auto later = [this](const std::pair<std::size_t, std::size_t>& a,
                        const std::pair<std::size_t, std::size_t>& b) {
      return less_(buffer_[b.first], buffer_[a.first]);
    };
    // (position, end) of each slice, smallest head on top.
    std::priority_queue<std::pair<std::size_t, std::size_t>,
                        std::vector<std::pair<std::size_t, std::size_t>>, decltype(later)>
        heads(later);
    for (std::size_t s = 0; s + 1 < bounds.size(); ++s)
      if (bounds[s] < bounds[s + 1]) heads.push({bounds[s], bounds[s + 1]});
    while (!heads.empty()) {
      auto [at, end] = heads.top();
      heads.pop();
      if (std::fwrite(&buffer_[at], sizeof(T), 1, out) != 1) return Fail("cannot write");
      if (++at < end) heads.push({at, end});
    }
    buffer_.clear();
    return Rewind(out);
  }

  void StartMerge(std::size_t first, std::size_t last) {
    heap_.clear();
    for (std::size_t r = first; r < last; ++r) {
      Head h;
      if (std::fread(&h.item, sizeof(T), 1, runs_[r]) == 1) {
        h.run = r;
        heap_.push_back(h);
        std::push_heap(heap_.begin(), heap_.end(), HeadLater{&less_});
      } else if (std::ferror(runs_[r]) != 0) {
        Fail("cannot read");
      }
    }
  }

  struct HeadLater {
    const Less* less;
    bool operator()(const Head& a, const Head& b) const { return (*less)(b.item, a.item); }
  };

  bool NextMerged(T& item) {
    if (heap_.empty() || !error_.empty()) return false;
    std::pop_heap(heap_.begin(), heap_.end(), HeadLater{&less_});
    Head& h = heap_.back();
    item = h.item;
    if (std::fread(&h.item, sizeof(T), 1, runs_[h.run]) == 1) {
      std::push_heap(heap_.begin(), heap_.end(), HeadLater{&less_});
    } else {
      if (std::ferror(runs_[h.run]) != 0) Fail("cannot read");
      heap_.pop_back();
    }
    return true;
  }

  std::size_t capacity_;
  std::size_t memory_;
  std::string folder_;
  int threads_;
  Less less_;
  std::vector<T> buffer_;
  std::vector<std::FILE*> runs_;
  std::vector<Head> heap_;
  std::size_t count_ = 0;
  std::size_t spilled_ = 0;
  std::size_t position_ = 0;
  bool ordered_ = false;
  std::string error_;
};

}  // namespace sdcodes
