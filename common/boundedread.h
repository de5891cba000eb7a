#pragma once
// Reading a file whose size has a limit.
//
// QIODevice::read(n) reserves n bytes before it reads, so reading a 10 KB file with a
// 256 MB limit reserved 256 MB (and kept them as long as the result lived). ReadAtMost
// grows the result with what the device holds instead: the file's size when it is known,
// more only when the file grew meanwhile, never beyond the limit.

#include <QByteArray>
#include <QIODevice>

#include <algorithm>

inline QByteArray ReadAtMost(QIODevice& device, qint64 limit) {
  QByteArray out;
  if (limit <= 0) return out;
  if (!device.isSequential()) {
    const qint64 left = device.size() - device.pos();
    out.reserve(qsizetype(std::clamp<qint64>(left, 0, limit)));
  }
  char chunk[64 * 1024];
  while (out.size() < limit) {
    const qint64 n = device.read(chunk, std::min<qint64>(qint64(sizeof chunk), limit - out.size()));
    if (n <= 0) break;
    out.append(chunk, qsizetype(n));
  }
  return out;
}
