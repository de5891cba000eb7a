#include "widgets/skinnedform.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmapCache>
#include <QWindow>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "common/appfolders.h"
#include "widgets/imagelist.h"
#include "widgets/simplebtn.h"

QString SkinFolder() {
  return ExecutableFolder() + QStringLiteral("skin/");
}

namespace {

// The pictures decoded ahead on a worker (PreloadSkinPictures). Each is handed over once,
// then kept by the pixmap cache like any picture loaded from its file.
struct TPreloaded {
  std::mutex Lock;
  std::condition_variable Decoded;
  QStringList Pending;            // named ahead and not handed over yet
  QHash<QString, QImage> Images;  // decoded and not handed over yet
  std::jthread Worker;
};

TPreloaded& Preloaded() {
  static TPreloaded preloaded;
  return preloaded;
}

QString CacheKey(const QString& fileName) { return QStringLiteral("zovalis-skin/") + fileName; }

}  // namespace

void PreloadSkinPictures(const QStringList& fileNames) {
  TPreloaded& p = Preloaded();
  const std::lock_guard lock(p.Lock);
  if (p.Worker.joinable()) return;
  p.Pending = fileNames;
  p.Worker = std::jthread([&p, folder = SkinFolder(), fileNames] {
    for (const QString& name : fileNames) {
      QImage image(folder + name);
      // In the layout a pixmap keeps on this display, so handing it over is a copy.
      if (!image.isNull())
        image = std::move(image).convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                         : QImage::Format_RGB32);
      const std::lock_guard lock(p.Lock);
      p.Images.insert(name, std::move(image));
      p.Decoded.notify_all();
    }
  });
}

void FinishSkinPreload() {
  TPreloaded& p = Preloaded();
  std::jthread worker;
  {
    const std::lock_guard lock(p.Lock);
    worker = std::move(p.Worker);
  }
  if (worker.joinable()) worker.join();
  const std::lock_guard lock(p.Lock);
  p.Pending.clear();
  p.Images.clear();
}

QPixmap LoadSkinPicture(const QString& fileName) {
  QPixmap pixmap;
  if (QPixmapCache::find(CacheKey(fileName), &pixmap)) return pixmap;
  TPreloaded& p = Preloaded();
  QImage image;
  {
    std::unique_lock lock(p.Lock);
    if (p.Pending.removeOne(fileName)) {
      // Waits for the worker when it has not reached this picture yet.
      p.Decoded.wait(lock, [&] { return p.Images.contains(fileName); });
      image = p.Images.take(fileName);
    }
  }
  if (image.isNull()) return QPixmap(SkinFolder() + fileName);
  pixmap = QPixmap::fromImage(std::move(image));
  QPixmapCache::insert(CacheKey(fileName), pixmap);
  return pixmap;
}

TSkinnedFormLayout SecondaryLayout(const QString& instanceName, QSize clientSize, const QString& background,
                                   const QString& title, QRect closeRect, QPoint titlePos, QPoint iconPos) {
  TSkinnedFormLayout l;
  l.InstanceName = instanceName;
  l.ClientSize = clientSize;
  l.Background = background;
  l.Title = title;
  l.TitlePos = titlePos;
  l.IconPos = iconPos;
  l.CloseRect = closeRect;
  return l;
}

TSkinnedForm::TSkinnedForm(const TSkinnedFormLayout& layout, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
  setObjectName(layout.InstanceName);
  setWindowTitle(layout.Title);
  setFixedSize(layout.ClientSize);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);

  background_ = new QLabel(this);
  background_->setObjectName(layout.BackgroundName);
  background_->setGeometry(0, 0, layout.ClientSize.width(), layout.ClientSize.height());
  background_->setAlignment(Qt::AlignCenter);
  backgroundFile_ = layout.Background;

  icon_ = new QLabel(this);
  icon_->setObjectName(layout.IconName);
  icon_->setGeometry(QRect(layout.IconPos, QSize(24, 24)));
  icon_->setPixmap(LoadSkinPicture(QStringLiteral("icon24.png")));

  title_ = new QLabel(layout.Title, this);
  title_->setObjectName(layout.TitleName);
  QFont titleFont(QStringLiteral("MS Sans Serif"));
  titleFont.setPixelSize(13);
  title_->setFont(titleFont);
  QPalette titlePal = title_->palette();
  titlePal.setColor(QPalette::WindowText, Qt::white);
  title_->setPalette(titlePal);
  title_->move(layout.TitlePos);
  title_->adjustSize();

  const QPixmap closeStrip = LoadSkinPicture(QStringLiteral("close.png"));
  closeBtn_ = new TSimpleBtn(this);
  closeBtn_->setObjectName(QStringLiteral("CloseBtn"));
  // Faces 2 (up), 0 (hover), 1 (pressed) of the three-image close strip, centred.
  closeBtn_->Glyphs()->SetGlyphList(TImageList::FromStrip(closeStrip, 3));
  closeBtn_->Glyphs()->SetFace(2, 0, 1);
  closeBtn_->Glyphs()->SetG3_StillDown(1);
  closeBtn_->Glyphs()->SetGlyphLayout(laCenter);
  QRect closeRect = layout.CloseRect;
  if (closeRect.isEmpty()) closeRect = QRect(layout.ClientSize.width() - 49, 0, 44, 19);
  closeBtn_->setGeometry(closeRect);
  connect(closeBtn_, &TSimpleBtn::clicked, this, [this] { CloseBtnClick(); });

  AddDragHandle(background_);
  AddDragHandle(title_);
}

void TSkinnedForm::AddDragHandle(QWidget* widget) {
  widget->installEventFilter(this);
}

// The background picture is decoded when the window first shows: windows made at the
// start but opened later (the browser, the playlist) hold no full-size image meanwhile.
void TSkinnedForm::showEvent(QShowEvent* event) {
  if (!backgroundFile_.isEmpty()) {
    background_->setPixmap(LoadSkinPicture(backgroundFile_));
    backgroundFile_.clear();
  }
  QWidget::showEvent(event);
}

void TSkinnedForm::CloseBtnClick() {
  hide();
}

bool TSkinnedForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched != this && watched->isWidgetType()) {
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton) {
          manualDrag_ = false;
          dragStartGlobal_ = me->globalPosition().toPoint();
          dragStartPos_ = pos();
        }
        break;
      }
      case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (!(me->buttons() & Qt::LeftButton)) break;  // moves without a button do nothing
        if (!manualDrag_) {
          // Hand the drag to the window system; it moves the window with the pointer.
          if (windowHandle() && windowHandle()->startSystemMove()) return true;
          manualDrag_ = true;
        }
        move(dragStartPos_ + (me->globalPosition().toPoint() - dragStartGlobal_));
        return true;
      }
      case QEvent::MouseButtonRelease:
        manualDrag_ = false;
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}
