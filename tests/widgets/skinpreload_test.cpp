// Pictures decoded ahead on a worker are the pictures of their files, handed over once and
// then served from the pixmap cache; pictures not named ahead still load from their files.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPixmap>

#include "widgets/skinnedform.h"

namespace {

QImage FromFile(const QString& name, QImage::Format format) {
  return QImage(QStringLiteral(ZOVALIS_PROGRAM_DIR "/skin/") + name).convertToFormat(format);
}

TEST(SkinPreload, PicturesDecodedAheadAreTheFiles) {
  // The program folder's skin, laid beside this test as beside the program.
  const QString skin = QCoreApplication::applicationDirPath() + QStringLiteral("/skin");
  const bool laid = !QFile::exists(skin) && QFile::link(QStringLiteral(ZOVALIS_PROGRAM_DIR "/skin"), skin);
  ASSERT_TRUE(QFile::exists(skin + QStringLiteral("/main.png")));

  PreloadSkinPictures({QStringLiteral("close.png"), QStringLiteral("main.png"), QStringLiteral("nothing.png")});
  for (const QString name : {QStringLiteral("main.png"), QStringLiteral("close.png"), QStringLiteral("icon24.png")}) {
    const QPixmap first = LoadSkinPicture(name);
    ASSERT_FALSE(first.isNull()) << name.toStdString();
    const QImage image = first.toImage();
    EXPECT_EQ(image, FromFile(name, image.format())) << name.toStdString();
    // Asked again (every window shows the close button), the same picture comes back.
    EXPECT_EQ(LoadSkinPicture(name).cacheKey(), first.cacheKey()) << name.toStdString();
  }
  // A picture named ahead that does not exist is as null as its file.
  EXPECT_TRUE(LoadSkinPicture(QStringLiteral("nothing.png")).isNull());
  if (laid) QFile::remove(skin);
}

}  // namespace
