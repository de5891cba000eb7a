/*
 * The playlist window: a skinned secondary window with five toolbar buttons cut from one strip, a
 * table view over a shared TPlaylistModel, and status labels. Every way in (the add dialog, files
 * dropped on the view, TraiteMessage, an opened .m3u list) ends in AddFilesToPlaylist, which moves
 * to the window's thread and hands the paths to a TSongInfoQueue; its RowRead signal appends rows
 * to the model. The model's CountChanged and the queue's BusyChanged refresh the track count and
 * status label, and the busy state also sets or restores an override cursor and emits
 * AddingFinished. Playing goes through the TFilePlayer given by SetFilePlayer; until then run and
 * double click do nothing.
 */
#include "windows/formlistefile.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QUrl>

#include "common/appcontext.h"
#include "common/placement.h"
#include "common/queuedcall.h"
#include "windows/formcontrols.h"
#include "localfiles/cdfolders.h"
#include "localfiles/fileplayer.h"
#include "localfiles/m3ufile.h"
#include "localfiles/playlistmodel.h"
#include "localfiles/playlistview.h"
#include "localfiles/songinfoqueue.h"
#include "widgets/imagelist.h"
#include "widgets/simplebtn.h"

namespace {

// Playlist name shown at construction and again after each clear, until a list is opened or saved.
const QString kNoName = QStringLiteral("Sans Nom");
// Status text while no file is being read; RefreshCount puts it back when the queue goes idle.
const QString kAddStatus = QStringLiteral("Ajouter vos fichiers");

// Builds a label in `family` at `pixels` pixels with coloured text, placed at `at` and sized to
// its text; callers needing a fixed size set it afterwards.
QLabel* Label(QWidget* parent, const char* name, const QString& text, QPoint at, const QColor& colour, int pixels,
              const QString& family) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  QFont font(family);
  font.setPixelSize(pixels);
  label->setFont(font);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, colour);
  label->setPalette(pal);
  label->move(at);
  label->adjustSize();
  return label;
}

// Every tool button sits at y = 28, 39 by 31 pixels; `first` picks three consecutive strip images,
// e.g. first = 15 uses images 15 (up), 16 (hover) and 17 (pressed).
TSimpleBtn* ToolButton(QWidget* parent, const char* name, const TImageList& list, int left, int first,
                       const char* hint) {
  auto* b = new TSimpleBtn(parent);
  b->setObjectName(QLatin1String(name));
  b->setGeometry(left, 28, 39, 31);
  b->Glyphs()->SetGlyphList(list);
  b->Glyphs()->SetFace(first, first + 1, first + 2);
  b->setToolTip(QString::fromUtf8(hint));
  return b;
}

// The playing mark: a small play triangle.
QIcon MarkIcon() {
  // Filled transparent first so that only the triangle shows over the row's background.
  QPixmap pic(12, 12);
  pic.fill(Qt::transparent);
  QPainter p(&pic);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(80, 220, 80));
  const QPointF triangle[3] = {{2, 1}, {11, 6}, {2, 11}};
  p.drawPolygon(triangle, 3);
  return QIcon(pic);
}

// Filter("Fichiers AAC", "*.aac") gives "Fichiers AAC (*.aac)"; the name is read as UTF-8 for its
// accents.
QString Filter(const char* name, const char* patterns) {
  return QString::fromUtf8(name) + QStringLiteral(" (") + QString::fromLatin1(patterns) + QLatin1Char(')');
}

const QString kListFilter = QStringLiteral("Liste de lecture (*.m3u)");

}  // namespace

// The filter with every supported pattern comes first, ahead of the one-type filters.
QStringList TFormListeFile::AddDialogFilters() {
  return {Filter("Fichiers audio supportés", "*.mp3 *.mp4 *.aac *.ogg *.wav *.wma *.cda"),
          Filter("Fichiers AAC", "*.aac"),
          Filter("Fichiers CDA (Piste CD Audio)", "*.cda"),
          Filter("Fichiers MP3", "*.mp3"),
          Filter("Fichiers MP4", "*.mp4"),
          Filter("Fichiers OGG", "*.ogg"),
          Filter("Fichiers WAV", "*.wav"),
          Filter("Fichiers WMA", "*.wma")};
}

// `main` may be null: FormShow then leaves the window where it is. `model` is not owned and must
// outlive the window.
TFormListeFile::TFormListeFile(const TAppContext& app, TPlaylistModel& model, const QWidget* main, QWidget* parent)
    : TSkinnedForm(SecondaryLayout(QStringLiteral("FormListeFile"), QSize(480, 320), QStringLiteral("playlist.png"),
                                   QStringLiteral("Ecoutez vos enregistrements ...."), QRect(428, 0, 44, 19), QPoint(42, 4), QPoint(10, 4)),
                   parent),
      app_(app),
      model_(&model),
      main_(main) {
  // The window title differs from the title label set by the layout.
  setWindowTitle(QStringLiteral("Playlist"));
  const QString tahoma = QStringLiteral("Tahoma");
  const QString sans = QStringLiteral("MS Sans Serif");
  const QColor silver(192, 192, 192);
  // Clear of the add button at x = 110.
  statut_ = Label(this, "Statut", kAddStatus, QPoint(12, 34), silver, 11, tahoma);
  // Fixed at 94 pixels so that "Ajout ... N" ends at x = 106, before the add button at x = 110.
  statut_->setFixedSize(94, 14);
  Label(this, "Label1", QStringLiteral("Liste de lecture"), QPoint(213, 33), silver, 11, tahoma);

  // The strip is cut into 30 images; the five buttons use 15 to 29, three each.
  const TImageList tools = TImageList::FromStrip(LoadSkinPicture(QStringLiteral("toolbar.png")), 30);
  addFileBtn_ = ToolButton(this, "AddFileBtn", tools, 110, 15, "Ajouter des fichiers à la liste de lecture ...");
  clearBtn_ = ToolButton(this, "ClearPlaylistBtn", tools, 290, 18, "Nouvelle la liste de lecture");
  openBtn_ = ToolButton(this, "OpenPlaylistBtn", tools, 333, 21, "Ouvrir une liste de lecture ...");
  saveBtn_ = ToolButton(this, "SavePlaylistBtn", tools, 377, 24, "Sauvegarder la liste de lecture ...");
  runBtn_ = ToolButton(this, "RunPlayListBtn", tools, 425, 27, "Jouer la liste de lecture");
  connect(addFileBtn_, &TSimpleBtn::clicked, this, &TFormListeFile::AddFileBtnClick);
  connect(clearBtn_, &TSimpleBtn::clicked, this, &TFormListeFile::ClearPlaylistBtnClick);
  connect(openBtn_, &TSimpleBtn::clicked, this, &TFormListeFile::OpenPlaylistBtnClick);
  connect(saveBtn_, &TSimpleBtn::clicked, this, &TFormListeFile::SavePlaylistBtnClick);
  connect(runBtn_, &TSimpleBtn::clicked, this, &TFormListeFile::RunPlayListBtnClick);

  model_->SetMarkDecoration(MarkIcon());
  view_ = new TPlaylistView(this);
  view_->setObjectName(QStringLiteral("PlayListView"));
  view_->setGeometry(9, 60, 463, 236);
  QFont listFont(tahoma);
  listFont.setPixelSize(11);
  view_->setFont(listFont);
  view_->horizontalHeader()->setFont(listFont);
  view_->setStyleSheet(QStringLiteral(
      "QTableView { background: black; color: silver; gridline-color: #404040;"
      " selection-background-color: #303a52; selection-color: white; }"
      "QHeaderView { background: #202020; }"
      "QScrollBar:vertical { background: #101010; width: 12px; margin: 0; }"
      "QScrollBar::handle:vertical { background: #505050; min-height: 20px; border-radius: 3px; }"
      "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
      "QHeaderView::section { background: #202020; color: silver; border: 1px solid #404040; padding: 0 3px; }"));
  // The columns fill the list; a vertical scroll bar hides a pixel of the last one
  // rather than adding a horizontal bar.
  view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view_->SetPlaylistModel(model_);
  // A zero hides the column; the four shown columns take 450 of the view's 463 pixels.
  const int widths[TPlaylistModel::ColumnCount] = {20, 150, 220, 60, 0, 0, 0, 0};
  for (int c = 0; c < TPlaylistModel::ColumnCount; ++c) {
    if (widths[c] > 0) {
      view_->setColumnWidth(c, widths[c]);
    } else {
      view_->setColumnHidden(c, true);
    }
  }
  // The mark column keeps its width when the user drags the header.
  view_->horizontalHeader()->setSectionResizeMode(TPlaylistModel::ColMark, QHeaderView::Fixed);
  connect(view_, &QAbstractItemView::doubleClicked, this, [this] { PlayListViewDblClick(); });
  // The view's Delete key goes through the same handler as a key press would, which removes the
  // selected row.
  connect(view_, &TPlaylistView::DeletePressed, this, [this] { PlayListViewKeyDown(Qt::Key_Delete); });
  connect(view_, &TPlaylistView::RowsDropped, this, &TFormListeFile::PlayListViewDragDrop);
  connect(view_, &TPlaylistView::FilesDropped, this, &TFormListeFile::TraiteMessage);

  const QColor white(255, 255, 255);
  QLabel* label2 = Label(this, "Label2", QStringLiteral("Liste de lecture : "), QPoint(12, 300), white, 13, sans);
  playListName_ = Label(this, "PlayListName", kNoName, QPoint(117, 300), white, 13, sans);
  playListName_->setFixedWidth(190);
  QLabel* label4 = Label(this, "Label4", QStringLiteral("Nombre de pistes : "), QPoint(310, 300), white, 13, sans);
  nbTracks_ = Label(this, "NbTracks", QStringLiteral("00000"), QPoint(430, 300), white, 13, sans);
  // The bottom labels lie over the background, so they drag the window as the background does.
  for (QWidget* w : {static_cast<QWidget*>(label2), static_cast<QWidget*>(playListName_),
                     static_cast<QWidget*>(label4), static_cast<QWidget*>(nbTracks_)})
    AddDragHandle(w);

  // Runs last because the count and status it refreshes need nbTracks_ and statut_ to exist.
  FormCreate();
}

void TFormListeFile::FormCreate() {
  // One reader of song information for every file added, on its own thread.
  queue_ = new TSongInfoQueue(this);
  connect(queue_, &TSongInfoQueue::RowRead, model_, &TPlaylistModel::Append);
  connect(model_, &TPlaylistModel::CountChanged, this, [this] { RefreshCount(); });
  connect(queue_, &TSongInfoQueue::BusyChanged, this, [this](bool busy) {
    // cursorBusy_ records whether this window pushed an override cursor, so each set is matched by
    // exactly one restore even if the same busy state is reported twice.
    if (busy && !cursorBusy_) QApplication::setOverrideCursor(Qt::BusyCursor);
    if (!busy && cursorBusy_) QApplication::restoreOverrideCursor();
    cursorBusy_ = busy;
    RefreshCount();
    // Emitted every time the queue goes idle, once per batch of adds.
    if (!busy) Q_EMIT AddingFinished();
  });
}

TFormListeFile::~TFormListeFile() {
  // Without this, a window destroyed while files are being read would leave the busy cursor on the
  // whole application.
  if (cursorBusy_) QApplication::restoreOverrideCursor();
}

bool TFormListeFile::Adding() const {
  return queue_->Busy();
}

void TFormListeFile::SetFilePlayer(TFilePlayer* player) {
  player_ = player;
  // The player asks for the name each time it needs it, through a lambda holding `this`; it must
  // not call it once the window is gone.
  player->PlaylistName = [this] { return playListName_->text(); };
  connect(player, &TFilePlayer::RowShown, this, [this](int row) {
    view_->selectRow(row);
    // Scrolls to the row's artist cell so the playing row becomes visible without moving the view
    // more than needed.
    view_->scrollTo(model_->index(row, TPlaylistModel::ColArtist), QAbstractItemView::EnsureVisible);
  });
}

QString TFormListeFile::DataFolder() const {
  return app_.DataFolder;
}

QString TFormListeFile::RecordDir() const {
  return app_.Settings.RecordDir;
}

void TFormListeFile::RefreshCount() {
  // Zero-padded to five digits: 42 tracks show "00042".
  nbTracks_->setText(QStringLiteral("%1").arg(model_->Count(), 5, 10, QLatin1Char('0')));
  // While reading, shows how many files still wait, e.g. "Ajout ... 12".
  statut_->setText(queue_->Busy() ? QStringLiteral("Ajout ... ") + QString::number(queue_->Pending()) : kAddStatus);
}

void TFormListeFile::AddFileToPlaylist(const QString& path) {
  AddFilesToPlaylist({path});
}

void TFormListeFile::AddFilesToPlaylist(const QStringList& paths) {
  // Called from another thread, the paths are copied into a call posted to the window's thread, so
  // the queue is only touched there.
  if (QThread::currentThread() != thread()) {
    PostQueued(this, [this, paths] { AddFilesToPlaylist(paths); });
    return;
  }
  queue_->Add(paths);
}

// Takes ownership of `dialog` and deletes it; WA_DeleteOnClose is off so the dialog still exists
// when selectedFiles is read after exec. Returns an empty list when cancelled.
QStringList TFormListeFile::RunDialog(QFileDialog* dialog) {
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  QStringList chosen;
  if (dialog->exec() == QDialog::Accepted) chosen = dialog->selectedFiles();
  delete dialog;
  return chosen;
}

void TFormListeFile::AddFileBtnClick() {
  // The tracks of the discs in the drives, as ".cda" files the dialog shows.
  // The drives are looked for now rather than at the start: probing them costs the start
  // several milliseconds, and a drive plugged in since is found.
  const QStringList drives = CdDriveList.isEmpty() ? CdDrives() : CdDriveList;
  // Without a data folder no disc folders are made, and the sidebar lists only the record folder
  // and home.
  const QStringList cdFolders = DataFolder().isEmpty() ? QStringList() : RefreshCdFolders(DataFolder(), drives);
  auto* dialog = new QFileDialog(this, QStringLiteral("Ajouter des fichiers à la liste de lecture"), RecordDir());
  dialog->setObjectName(QStringLiteral("OpenDialog"));
  dialog->setFileMode(QFileDialog::ExistingFiles);
  dialog->setNameFilters(AddDialogFilters());
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  QList<QUrl> places;
  if (!RecordDir().isEmpty()) places << QUrl::fromLocalFile(RecordDir());
  for (const QString& f : cdFolders) places << QUrl::fromLocalFile(f);
  places << QUrl::fromLocalFile(QDir::homePath());
  dialog->setSidebarUrls(places);
  const QStringList chosen = RunDialog(dialog);
  if (!chosen.isEmpty()) AddFilesToPlaylist(chosen);
}

void TFormListeFile::TraiteMessage(const QStringList& paths) {
  AddFilesToPlaylist(paths);
}

void TFormListeFile::ClearPlaylistBtnClick() {
  // Both the files still waiting in the queue and the rows already listed go; the name goes back
  // to kNoName.
  queue_->Clear();
  model_->Clear();
  playListName_->setText(kNoName);
  RefreshCount();
}

void TFormListeFile::OpenPlaylistBtnClick() {
  auto* dialog = new QFileDialog(this, QStringLiteral("Ouvrir une liste de lecture ..."), RecordDir(), kListFilter);
  dialog->setObjectName(QStringLiteral("OpenPlaylistDialog"));
  dialog->setFileMode(QFileDialog::ExistingFile);
  const QStringList chosen = RunDialog(dialog);
  // A cancelled dialog or a path that is not a regular file changes nothing.
  if (chosen.isEmpty() || !QFileInfo(chosen.first()).isFile()) return;
  const QString path = chosen.first();
  // The list is read before the playlist is emptied: a list that cannot be read leaves
  // the playlist as it was.
  const TM3URead read = ReadM3UFile(path);
  if (!read.Ok) {
    QMessageBox::critical(this, QStringLiteral("Zovalis"), read.Error);
    return;
  }
  // The entries then go through the queue like any added files, so rows arrive over time while the
  // name shows at once.
  ClearPlaylistBtnClick();
  AddFilesToPlaylist(read.Entries);
  playListName_->setText(QFileInfo(path).fileName());
}

void TFormListeFile::SavePlaylistBtnClick() {
  auto* dialog = new QFileDialog(this, QStringLiteral("Sauvegarder une liste de lecture ..."), RecordDir(), kListFilter);
  dialog->setObjectName(QStringLiteral("SavePlaylistDialog"));
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setDefaultSuffix(QStringLiteral("m3u"));
  // The question below is the window's own.
  dialog->setOption(QFileDialog::DontConfirmOverwrite);
  const QStringList chosen = RunDialog(dialog);
  if (chosen.isEmpty()) return;
  const QString path = chosen.first();
  // The overwrite question defaults to No; any answer but Yes leaves the file untouched.
  if (QFileInfo::exists(path)) {
    const auto answer = QMessageBox::question(
        this, QStringLiteral("Confirmation"),
        QStringLiteral("Le fichier ") + path + QStringLiteral(" existe déjà voulez-vous le remplacer ?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) return;
  }
  QString error;
  // On a failed write the message shows and the playlist name is not changed.
  if (!WriteM3UFile(path, model_->Paths(), &error)) {
    QMessageBox::critical(this, QStringLiteral("Zovalis"), error);
    return;
  }
  playListName_->setText(QFileInfo(path).fileName());
}

void TFormListeFile::RunPlayListBtnClick() {
  // Plays from the first row; nothing happens with an empty list or before SetFilePlayer.
  if (model_->Count() > 0 && player_) player_->PlayFile(0);
}

int TFormListeFile::SelectedRow() const {
  // Whole rows are selected, the hidden columns aside: any selected cell names the row.
  const QModelIndexList selected = view_->selectionModel()->selectedIndexes();
  // -1 when nothing is selected; every caller checks for a row of 0 or more.
  return selected.isEmpty() ? -1 : selected.first().row();
}

void TFormListeFile::PlayListViewDblClick() {
  const int row = SelectedRow();
  if (row >= 0 && player_) player_->PlayFile(row);
}

void TFormListeFile::PlayListViewKeyDown(int key) {
  // Only the Delete key acts; other keys are ignored.
  if (key != Qt::Key_Delete) return;
  const int row = SelectedRow();
  if (row >= 0) model_->RemoveRow(row);
}

void TFormListeFile::PlayListViewDragDrop(const QList<int>& rows, int target) {
  model_->MoveRows(rows, target);
}

void TFormListeFile::showEvent(QShowEvent* event) {
  // The base class runs first so the background picture is loaded before the window is placed.
  TSkinnedForm::showEvent(event);
  FormShow();
}

void TFormListeFile::FormShow() {
  if (!main_) return;
  // Places the window relative to the main window's frame, with its own frame size, inside the
  // screen area available around the main window.
  move(SecondaryPlacement(main_->frameGeometry(), frameGeometry().size(), AvailableAreaFor(main_->frameGeometry())));
}
