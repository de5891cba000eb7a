/*
 * Builds a fixed-size, application-modal form for editing the radio station record of the
 * browser's radiosDataset. Execute loads that record into the form through FormShow and runs a
 * local loop until Finish records the result and quits it. The genre list is edited with add and
 * remove buttons that draw from the genre catalogue. The country and network pickers are filled
 * from their catalogues and reselect the station's stored values. Saving gathers every field into
 * a TStationFields and passes it to SaveStation with the tuner folder's radios.xml, so browser_
 * must be set before any button is used.
 */
#include "windows/radioeditform.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

#include "common/appfolders.h"
#include "windows/formcontrols.h"
#include "windows/formlisteradio.h"

namespace {

// Shared by all seven field labels built in the constructor.
const QColor kLabelColour(192, 192, 192);

// The widget is created with `parent` as its Qt parent, which then owns and deletes it.
QPushButton* Button(QWidget* parent, const char* name, const QString& text, QRect geometry) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QLatin1String(name));
  b->setGeometry(geometry);
  return b;
}

QLineEdit* Edit(QWidget* parent, const char* name, QRect geometry) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(name));
  e->setGeometry(geometry);
  return e;
}

// Because the picker cannot be edited, currentText is always one of the catalogue names, or empty
// when the index is -1.
QComboBox* Picker(QWidget* parent, const char* name, QRect geometry) {
  auto* c = new QComboBox(parent);  // not editable: only its entries can be chosen
  c->setObjectName(QLatin1String(name));
  c->setGeometry(geometry);
  return c;
}

// Fills `box` with the Name of every row of `table`, in its order.
void FillNames(QComboBox* box, TCatalogueTable& table) {
  box->clear();
  if (!table.Active()) return;
  const int field = table.FieldIndex(QStringLiteral("Name"));
  for (int i = 0; i < table.RecordCount(); ++i) {
    if (field >= 0) box->addItem(table.ViewCell(i, field).Text);
  }
}

// findText gives -1 when no entry matches exactly and with the same case, so nothing is selected.
// For example, "france" selects nothing among "France", and currentText is then empty.
void SelectExact(QComboBox* box, const QString& text) {
  box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

}  // namespace

TRadioEditForm::TRadioEditForm(QWidget* parent)
    : TSkinnedForm(SecondaryLayout(QStringLiteral("RadioEditForm"), QSize(403, 285), QStringLiteral("editor.png"),
                                   QStringLiteral("Edition d'une radio"), QRect(353, 0, 44, 19), QPoint(42, 5),
                                   QPoint(10, 4)),
                   parent) {
  setWindowModality(Qt::ApplicationModal);
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(11);
  setFont(font);
  TitleLabel()->setFont([] {
    QFont title(QStringLiteral("MS Sans Serif"));
    title.setPixelSize(13);
    return title;
  }());
  // IconButtonClick and btSaveClick reach their dialogs only through these two members. By default
  // they open a file dialog limited to image types and a critical message box.
  ChoosePicture = [this](const QString& title, const QString& folder) {
    return QFileDialog::getOpenFileName(this, title, folder, QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.bmp *.ico)"));
  };
  ShowError = [this](const QString& text) { QMessageBox::critical(this, QStringLiteral("Zovalis"), text); };

  // Each label sits 4 px below its field's top edge, for example 36 against the name edit's 32.
  const struct {
    const char* name;
    const char* text;
    int y;
  } labels[] = {{"Label1", "Nom de la radio", 36}, {"Label2", "URL du Flux", 60}, {"Label3", "Genre", 84},
                {"Label4", "Pays", 156},          {"Label5", "Réseau", 180},     {"Label6", "Site Web", 204},
                {"Label7", "Icône", 228}};
  for (const auto& l : labels)
    MakeLabel(this, l.name, QString::fromUtf8(l.text), QRect(12, l.y, 0, 0), "Tahoma", 11, false, kLabelColour);

  edRadio_ = Edit(this, "edRadio", QRect(110, 32, 281, 21));
  edUrl_ = Edit(this, "edUrl", QRect(110, 56, 281, 21));
  // Clicking an item here is what enables the remove button.
  edGenre_ = new QListWidget(this);
  edGenre_->setObjectName(QStringLiteral("EdGenre"));
  edGenre_->setGeometry(110, 80, 120, 68);
  connect(edGenre_, &QListWidget::itemClicked, this, &TRadioEditForm::EdGenreClick);
  genreComboBox_ = Picker(this, "genreComboBox", QRect(236, 80, 128, 21));
  genreBtn_ = Button(this, "genreBtn", QStringLiteral("..."), QRect(368, 80, 23, 21));
  btAddGenre_ = Button(this, "btAddGenre", QStringLiteral("<<<< Ajouter"), QRect(236, 104, 100, 21));
  btDeleteGenre_ = Button(this, "btDeleteGenre", QStringLiteral(">>>> Retirer"), QRect(236, 127, 100, 21));
  connect(btAddGenre_, &QPushButton::clicked, this, &TRadioEditForm::btAddGenreClick);
  connect(btDeleteGenre_, &QPushButton::clicked, this, &TRadioEditForm::btDeleteGenreClick);
  edCountry_ = Picker(this, "edCountry", QRect(110, 152, 254, 21));
  countryBtn_ = Button(this, "countryBtn", QStringLiteral("..."), QRect(368, 152, 23, 21));
  edNetWork_ = Picker(this, "edNetWork", QRect(110, 176, 254, 21));
  networkBtn_ = Button(this, "networkBtn", QStringLiteral("..."), QRect(368, 176, 23, 21));
  edWeb_ = Edit(this, "edWeb", QRect(110, 200, 281, 21));
  edIcon_ = Edit(this, "edIcon", QRect(110, 224, 254, 21));
  iconButton_ = Button(this, "IconButton", QStringLiteral("..."), QRect(368, 224, 23, 21));
  connect(iconButton_, &QPushButton::clicked, this, &TRadioEditForm::IconButtonClick);
  btSave_ = Button(this, "btSave", QStringLiteral("&Sauvegarder"), QRect(210, 253, 88, 25));
  btCancel_ = Button(this, "btCancel", QStringLiteral("&Annuler"), QRect(303, 253, 88, 25));
  connect(btSave_, &QPushButton::clicked, this, &TRadioEditForm::btSaveClick);
  connect(btCancel_, &QPushButton::clicked, this, &TRadioEditForm::btCancelClick);
  // Each button passes its own catalogue kind, and nothing happens while EditList is unset.
  connect(genreBtn_, &QPushButton::clicked, this, [this] {
    if (EditList) EditList(TCatalogueKind::Genres);
  });
  connect(countryBtn_, &QPushButton::clicked, this, [this] {
    if (EditList) EditList(TCatalogueKind::Countries);
  });
  connect(networkBtn_, &QPushButton::clicked, this, [this] {
    if (EditList) EditList(TCatalogueKind::Networks);
  });
}

// With no browser this is empty, so the icon target falls back to the relative "icones/".
QString TRadioEditForm::TunerFolder() const {
  return browser_ ? browser_->Loader().TunerFolder() : QString();
}

// Without a browser the form is never shown. result_ is reset before the loop, so only
// Finish(true) makes this return true.
bool TRadioEditForm::Execute() {
  if (!browser_) return false;
  FormShow();
  result_ = false;
  RunUntilFinished(this, loop_);
  return result_;
}

// result_ is recorded even when no loop is running to quit.
void TRadioEditForm::Finish(bool ok) {
  result_ = ok;
  if (loop_) loop_->quit();
}

// The form opens 32 px right of and below the browser, so a browser at (100, 50) places it at
// (132, 82). Country and network are stored before the refills because RefillCountries and
// RefillNetworks reselect them. The genre picker starts on its first entry when there is one.
void TRadioEditForm::FormShow() {
  move(browser_->x() + 32, browser_->y() + 32);
  const TStationFields f = ReadStationFields(browser_->radiosDataset);
  edRadio_->setText(f.Radio);
  edUrl_->setText(f.Url);
  edGenre_->clear();
  edGenre_->addItems(GenreLines(f.Genre));
  stationCountry_ = f.Country;
  stationNetwork_ = f.Network;
  RefillGenres();
  genreComboBox_->setCurrentIndex(genreComboBox_->count() > 0 ? 0 : -1);
  RefillCountries();
  RefillNetworks();
  edWeb_->setText(f.Web);
  edIcon_->setText(f.Icon);
}

// The selection is cleared and removal is disabled until a list item is clicked again.
void TRadioEditForm::RefillGenres() {
  if (!browser_) return;
  FillNames(genreComboBox_, browser_->genreDataSet);
  genreComboBox_->setCurrentIndex(-1);
  btDeleteGenre_->setEnabled(false);
}

void TRadioEditForm::RefillCountries() {
  if (!browser_) return;
  FillNames(edCountry_, browser_->countryDataSet);
  SelectExact(edCountry_, stationCountry_);
}

void TRadioEditForm::RefillNetworks() {
  if (!browser_) return;
  FillNames(edNetWork_, browser_->networkDataSet);
  SelectExact(edNetWork_, stationNetwork_);
}

// The text is added without checking for duplicates or for an empty pick (index -1).
void TRadioEditForm::btAddGenreClick() {
  edGenre_->addItem(genreComboBox_->currentText());
}

void TRadioEditForm::EdGenreClick() {
  btDeleteGenre_->setEnabled(true);
}

// currentRow is -1 when nothing is selected. takeItem hands the item back to the caller, so it is
// deleted here.
void TRadioEditForm::btDeleteGenreClick() {
  const int row = edGenre_->currentRow();
  if (row >= 0) delete edGenre_->takeItem(row);
  btDeleteGenre_->setEnabled(false);
}

// The dialog opens in Documents. On success TakePicture yields the stored name, and on failure it
// fills `error`.
void TRadioEditForm::IconButtonClick() {
  const QString target = TunerFolder() + QStringLiteral("icones/");
  const QString file =
      ChoosePicture(QStringLiteral("Choisissez un icone"), GetSpecialFolderPath(SpecialFolder::Documents));
  if (file.isEmpty()) return;
  QString error;
  if (const std::optional<QString> name = TakePicture(file, target, &error)) {
    edIcon_->setText(*name);
  } else {
    ShowError(error);
  }
}

// Genres are joined in list order. Country and network come from the pickers' current text, which
// is empty when nothing is selected.
void TRadioEditForm::btSaveClick() {
  QStringList lines;
  for (int i = 0; i < edGenre_->count(); ++i) lines << edGenre_->item(i)->text();
  const TStationFields f{edRadio_->text(), edUrl_->text(), JoinGenreLines(lines), edCountry_->currentText(),
                         edNetWork_->currentText(), edWeb_->text(), edIcon_->text()};
  // SaveStation writes to radios.xml inside the tuner folder.
  if (TTableResult r = SaveStation(browser_->radiosDataset, f, TunerFolder() + QStringLiteral("radios.xml")); !r)
    ShowError(r.Error->Text());
  Finish(true);
}

// Cancel and the close button both end the form with false.
void TRadioEditForm::btCancelClick() {
  Finish(false);
}

void TRadioEditForm::CloseBtnClick() {
  Finish(false);
}
