// Reading files with a size limit: whole up to the limit, without reserving the limit.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

#include "common/boundedread.h"

namespace {

QByteArray Pattern(qsizetype n) {
  QByteArray b(n, Qt::Uninitialized);
  for (qsizetype i = 0; i < n; ++i) b[i] = char('a' + i % 23);
  return b;
}

// Files on both sides of the limit and of the 64 KB chunk: the bytes come whole up to the
// limit, and what is reserved follows the file, not the limit.
TEST(ReadAtMost, ReadsUpToTheLimitWhateverTheFileHolds) {
  struct Case {
    qsizetype size;
    qint64 limit;
  };
  const Case cases[] = {{0, 100}, {10, 100}, {100, 100}, {101, 100}, {65536, 1 << 20}, {200000, 1 << 20},
                        {200000, 150001}, {10, 256LL << 20}};
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const Case& c : cases) {
    const QByteArray content = Pattern(c.size);
    QFile f(dir.filePath(QStringLiteral("f")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray got = ReadAtMost(f, c.limit);
    EXPECT_EQ(got, content.left(qsizetype(std::min<qint64>(c.size, c.limit)))) << c.size << " / " << c.limit;
    EXPECT_LE(got.capacity(), std::max<qsizetype>(c.size, 64 * 1024) * 2) << c.size << " / " << c.limit;
    f.close();
  }
}

TEST(ReadAtMost, ReadsOnFromWhereTheDeviceStands) {
  QByteArray data = Pattern(1000);
  QBuffer buffer(&data);
  ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
  ASSERT_TRUE(buffer.seek(990));
  EXPECT_EQ(ReadAtMost(buffer, 100), data.mid(990));
  EXPECT_TRUE(ReadAtMost(buffer, 100).isEmpty());
  EXPECT_TRUE(ReadAtMost(buffer, 0).isEmpty());
}

}  // namespace
