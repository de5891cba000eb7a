/*
 * Converts recording plans to and from a JSON list, works out when a plan's occurrences fall, and
 * formats repeats, states, dates and durations in French for display. The kRepeats and kStates
 * tables pair each enum value with its stored key and its shown text, so writing and reading use
 * the same keys. LoadPlansFile reads a bounded file through ReadPlans, which drops invalid entries
 * and names them in its error text. SavePlansFile writes the list back through a QSaveFile.
 */
#include "recording/recordplan.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSaveFile>
#include <QStringList>

#include "common/boundedread.h"

namespace {

// A repeat value missing from this table is written with no "repeat" field, and ReadPlans then
// skips that entry as invalid.
const struct {
  TPlanRepeat Repeat;
  const char* Key;
  const char* Text;
} kRepeats[] = {{TPlanRepeat::Once, "once", "Une fois"},
                {TPlanRepeat::Daily, "daily", "Tous les jours"},
                {TPlanRepeat::Weekdays, "weekdays", "Du lundi au vendredi"},
                {TPlanRepeat::Weekly, "weekly", "Chaque semaine"}};

// An unknown "state" key on reading leaves the plan's state as TRecordPlan initialises it; it does
// not cause the entry to be skipped.
const struct {
  TPlanState State;
  const char* Key;
  const char* Text;
} kStates[] = {{TPlanState::Waiting, "waiting", "Prévu"},       {TPlanState::Running, "running", "En cours"},
               {TPlanState::Done, "done", "Enregistré"},        {TPlanState::Missed, "missed", "Manqué"},
               {TPlanState::Failed, "failed", "Échec"},         {TPlanState::Interrupted, "interrupted", "Interrompu"}};

// These are the only formats ReadPlans accepts, compared exactly and case-sensitively, so "mp3" is
// rejected.
const char* const kFormats[] = {"AAC", "AC3", "MP3", "OGG", "WAV", "WMA"};

// A plan longer than a day is surely a typing error; a day is the editor's limit too.
constexpr int kMaxDurationSeconds = 24 * 3600;

// Whether an occurrence of `plan` falls on `day`.
bool OnDay(const TRecordPlan& plan, const QDate& day) {
  const QDate first = plan.Start.date();
  // No occurrence falls before the plan's first day, whatever the repeat.
  if (day < first) return false;
  switch (plan.Repeat) {
    case TPlanRepeat::Once: return day == first;
    case TPlanRepeat::Daily: return true;
    // Qt numbers Monday 1 through Sunday 7, so 1 to 5 are Monday to Friday.
    case TPlanRepeat::Weekdays: return day.dayOfWeek() <= 5;
    case TPlanRepeat::Weekly: return day.dayOfWeek() == first.dayOfWeek();
  }
  return false;
}

// Each occurrence is built in local time, so it keeps the plan's clock time on every day.
QDateTime At(const QDate& day, const QTime& time) { return QDateTime(day, time, Qt::LocalTime); }

// An invalid date is stored as an empty string, which ParseDate reads back as invalid.
QString DateText(const QDateTime& t) { return t.isValid() ? t.toString(Qt::ISODate) : QString(); }

QDateTime ParseDate(const QJsonValue& v) {
  QDateTime t = QDateTime::fromString(v.toString(), Qt::ISODate);
  // Any offset in the text is dropped: the clock reading is kept and taken as local time.
  if (t.isValid()) t.setTimeSpec(Qt::LocalTime);
  return t;
}

}  // namespace

std::optional<QDateTime> NextOccurrence(const TRecordPlan& plan, const QDateTime& from) {
  if (!plan.Start.isValid()) return std::nullopt;
  if (plan.Repeat == TPlanRepeat::Once) {
    // A one-off plan's only occurrence is its start, which counts even when it equals `from`
    // exactly.
    if (plan.Start >= from) return plan.Start;
    return std::nullopt;
  }
  // Every repetition has an occurrence within any eight days.
  const QDate first = std::max(plan.Start.date(), from.date());
  // Nine days cover the worst case. For a weekly plan whose slot today has just passed, day 0 is
  // too early and day 7 matches. For a weekday plan on a Friday evening, day 3 (Monday) matches.
  for (int i = 0; i < 9; ++i) {
    const QDate day = first.addDays(i);
    if (!OnDay(plan, day)) continue;
    const QDateTime t = At(day, plan.Start.time());
    if (t >= from) return t;
  }
  return std::nullopt;
}

std::optional<QDateTime> LatestOccurrence(const TRecordPlan& plan, const QDateTime& at) {
  if (!plan.Start.isValid()) return std::nullopt;
  if (plan.Repeat == TPlanRepeat::Once) {
    if (plan.Start <= at) return plan.Start;
    return std::nullopt;
  }
  // Walks back from the day of `at`. Days before the plan's first day fail OnDay, so a plan that
  // has not yet begun gives nullopt.
  for (int i = 0; i < 9; ++i) {
    const QDate day = at.date().addDays(-i);
    if (!OnDay(plan, day)) continue;
    const QDateTime t = At(day, plan.Start.time());
    // A slot later than `at` on its own day is passed over for an earlier matching day.
    if (t <= at) return t;
  }
  return std::nullopt;
}

QString RepeatText(TPlanRepeat repeat) {
  for (const auto& r : kRepeats)
    if (r.Repeat == repeat) return QString::fromUtf8(r.Text);
  return QString();
}

QString StateText(TPlanState state) {
  for (const auto& s : kStates)
    if (s.State == state) return QString::fromUtf8(s.Text);
  return QString();
}

QString OccurrenceText(const QDateTime& when) {
  if (!when.isValid()) return QStringLiteral("-");
  // Seconds are shown only when nonzero: 08:30:00 shows as 08:30, and 08:30:15 in full. The fixed
  // locale keeps the day names in French.
  const QString format = when.time().second() != 0 ? QStringLiteral("dddd dd/MM/yyyy 'à' HH:mm:ss")
                                                   : QStringLiteral("dddd dd/MM/yyyy 'à' HH:mm");
  return QLocale(QLocale::French, QLocale::France).toString(when, format);
}

QString DurationText(int seconds) {
  // Minutes are truncated. For example 59 gives "59 s", 125 gives "2 min", 3600 gives "1 h", 3660
  // gives "1 h 01", and 5460 (91 min) gives "1 h 31".
  if (seconds < 60) return QStringLiteral("%1 s").arg(seconds);
  const int minutes = seconds / 60;
  if (minutes < 60) return QStringLiteral("%1 min").arg(minutes);
  if (minutes % 60 == 0) return QStringLiteral("%1 h").arg(minutes / 60);
  return QStringLiteral("%1 h %2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QByteArray WritePlans(const std::vector<TRecordPlan>& plans) {
  QJsonArray list;
  for (const TRecordPlan& p : plans) {
    QJsonObject o;
    o[QStringLiteral("id")] = p.Id;
    o[QStringLiteral("station")] = p.Station;
    o[QStringLiteral("url")] = p.Url;
    o[QStringLiteral("start")] = DateText(p.Start);
    for (const auto& r : kRepeats)
      if (r.Repeat == p.Repeat) o[QStringLiteral("repeat")] = QLatin1String(r.Key);
    o[QStringLiteral("duration")] = p.DurationSeconds;
    o[QStringLiteral("format")] = p.Format;
    o[QStringLiteral("cut")] = p.CutByTitle;
    o[QStringLiteral("since")] = DateText(p.Since);
    o[QStringLiteral("last")] = DateText(p.Last);
    for (const auto& s : kStates)
      if (s.State == p.State) o[QStringLiteral("state")] = QLatin1String(s.Key);
    o[QStringLiteral("note")] = p.Note;
    list.append(o);
  }
  QJsonObject root;
  root[QStringLiteral("version")] = 1;
  root[QStringLiteral("plans")] = list;
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<std::vector<TRecordPlan>> ReadPlans(const QByteArray& bytes, QString* error) {
  QJsonParseError parse{};
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
  // A syntax error rejects the whole text and reports the byte offset where parsing stopped.
  if (parse.error != QJsonParseError::NoError) {
    *error = QStringLiteral("texte illisible à l'octet %1 (%2)").arg(parse.offset).arg(parse.errorString());
    return std::nullopt;
  }
  // `error` is written without a null check, so callers must pass a valid pointer.
  if (!doc.isObject() || !doc.object().value(QStringLiteral("plans")).isArray()) {
    *error = QStringLiteral("la liste des programmations est absente");
    return std::nullopt;
  }
  std::vector<TRecordPlan> plans;
  QStringList skipped;
  const QJsonArray list = doc.object().value(QStringLiteral("plans")).toArray();
  for (qsizetype i = 0; i < list.size(); ++i) {
    // An entry that is not an object reads as an empty object, fails the checks below and is
    // skipped, without stopping the read.
    const QJsonObject o = list.at(i).toObject();
    TRecordPlan p;
    p.Id = o.value(QStringLiteral("id")).toString();
    p.Station = o.value(QStringLiteral("station")).toString();
    p.Url = o.value(QStringLiteral("url")).toString();
    p.Start = ParseDate(o.value(QStringLiteral("start")));
    const QString repeat = o.value(QStringLiteral("repeat")).toString();
    bool repeatKnown = false;
    for (const auto& r : kRepeats)
      if (repeat == QLatin1String(r.Key)) p.Repeat = r.Repeat, repeatKnown = true;
    const QJsonValue duration = o.value(QStringLiteral("duration"));
    // A missing or non-numeric duration becomes -1, which the range check below rejects.
    p.DurationSeconds = duration.isDouble() ? duration.toInt(-1) : -1;
    p.Format = o.value(QStringLiteral("format")).toString();
    bool formatKnown = false;
    for (const char* f : kFormats) formatKnown = formatKnown || p.Format == QLatin1String(f);
    // A missing "cut" field defaults to true.
    p.CutByTitle = o.value(QStringLiteral("cut")).toBool(true);
    p.Since = ParseDate(o.value(QStringLiteral("since")));
    p.Last = ParseDate(o.value(QStringLiteral("last")));
    const QString state = o.value(QStringLiteral("state")).toString();
    for (const auto& s : kStates)
      if (state == QLatin1String(s.Key)) p.State = s.State;
    p.Note = o.value(QStringLiteral("note")).toString();
    if (p.Id.isEmpty() || p.Station.isEmpty() || !p.Start.isValid() || !repeatKnown || !formatKnown ||
        p.DurationSeconds < 1 || p.DurationSeconds > kMaxDurationSeconds) {
      // Entries are named by their 1-based position and station, so a third entry with no station
      // appears as "n° 3 (?)".
      skipped << QStringLiteral("n° %1 (%2)").arg(i + 1).arg(p.Station.isEmpty() ? QStringLiteral("?") : p.Station);
      continue;
    }
    plans.push_back(p);
  }
  // The valid plans are returned even when some were skipped. `error` is set only in that case and
  // is otherwise left as it was.
  if (!skipped.isEmpty()) *error = QStringLiteral("programmations ignorées : ") + skipped.join(QStringLiteral(", "));
  return plans;
}

std::vector<TRecordPlan> LoadPlansFile(const QString& path, QString* error) {
  // Clearing first means an empty error afterwards marks a file read whole, or one that does not
  // exist.
  error->clear();
  QFile file(path);
  if (!file.exists()) return {};
  const auto damaged = [&](const QString& why) {
    // The damaged file is kept aside: the next save writes a new list over `path`.
    const QString aside = path + QStringLiteral(".illisible");
    // QFile::copy does not overwrite an existing file, so an earlier copy is removed first.
    QFile::remove(aside);
    const bool kept = QFile::copy(path, aside);
    *error = QStringLiteral("Le fichier des programmations « %1 » est endommagé : %2.").arg(path, why);
    if (kept) *error += QStringLiteral(" Il est conservé sous « %1 ».").arg(aside);
    return std::vector<TRecordPlan>{};
  };
  if (!file.open(QIODevice::ReadOnly)) return damaged(file.errorString());
  // The size check, and reading at most one byte past the limit, keep the read bounded.
  if (file.size() > kMaxPlansFileBytes) return damaged(QStringLiteral("fichier trop grand"));
  const QByteArray bytes = ReadAtMost(file, kMaxPlansFileBytes + 1);
  QString why;
  std::optional<std::vector<TRecordPlan>> plans = ReadPlans(bytes, &why);
  if (!plans) return damaged(why);
  if (!why.isEmpty()) {
    // Skipped entries also set the file aside and fill `error`, but the valid plans are still
    // returned; the lambda's empty list is discarded.
    damaged(why);
    return *plans;
  }
  return *plans;
}

QString SavePlansFile(const QString& path, const std::vector<TRecordPlan>& plans) {
  QSaveFile file(path);
  // QSaveFile replaces `path` only on commit, so a failed write leaves the previous list in place.
  if (!file.open(QIODevice::WriteOnly) || file.write(WritePlans(plans)) < 0 || !file.commit())
    return QStringLiteral("Impossible d'enregistrer les programmations dans « %1 » : %2").arg(path, file.errorString());
  return QString();
}
