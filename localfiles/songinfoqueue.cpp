/*
 * Add queues paths tagged with the current serial and starts the worker on its first call. Run
 * reads them in order and posts each result back, and Deliver emits only rows whose serial still
 * matches. pending_ counts the unanswered paths and drives BusyChanged.
 */
#include "localfiles/songinfoqueue.h"

#include <QFileInfo>

#include "common/queuedcall.h"
#include "tags/songinfo.h"

// The worker starts with the first files added: a thread made during the program's start
// would wait for the libraries other threads are loading meanwhile.
TSongInfoQueue::TSongInfoQueue(QObject* parent) : QObject(parent) {}

TSongInfoQueue::~TSongInfoQueue() {
  {
    // quit_ is set under the lock so the worker's wait predicate sees it; the worker then returns
    // without handling what is left in the queue.
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void TSongInfoQueue::Add(const QStringList& paths) {
  if (paths.isEmpty()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const QString& p : paths) queue_.push_back({p, serial_});
  }
  wake_.notify_one();
  if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
  // The signal fires only when pending_ leaves zero. Three paths added while idle make pending_ 3,
  // and the third Deliver brings it back to 0 and emits false.
  const bool starting = pending_ == 0;
  pending_ += int(paths.size());
  if (starting) Q_EMIT BusyChanged(true);
}

void TSongInfoQueue::Clear() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.clear();
    // Bumping the serial makes every result already read or being read stale, so Deliver drops it.
    ++serial_;
  }
  if (pending_ > 0) {
    pending_ = 0;
    Q_EMIT BusyChanged(false);
  }
}

// Worker thread.
void TSongInfoQueue::Run() {
  TSongInfo info;
  for (;;) {
    TRequest request;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return quit_ || !queue_.empty(); });
      if (quit_) return;
      request = queue_.front();
      queue_.pop_front();
    }
    TPlaylistRow row;
    bool hasRow = false;
    if (TPlaylistRow::IsStreamAddress(request.Path)) {
      row = StreamRow(request.Path);
      hasRow = true;
    } else if (QFileInfo(request.Path).isFile()) {
      info.ReadSongInfo(request.Path, true, false);
      row = RowFromSongInfo(request.Path, info);
      hasRow = true;
    }
    const quint64 serial = request.Serial;
    PostQueued(this, [this, serial, hasRow, row] { Deliver(serial, hasRow, row); });
  }
}

void TSongInfoQueue::Deliver(quint64 serial, bool hasRow, const TPlaylistRow& row) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (serial != serial_) return;  // asked for before a Clear
  }
  if (hasRow) Q_EMIT RowRead(row);
  // The positive check keeps pending_ from going below zero.
  if (pending_ > 0 && --pending_ == 0) Q_EMIT BusyChanged(false);
}
