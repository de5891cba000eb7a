// The column store under the tables: every text comes back as written, and changing,
// removing or joining rows never moves a neighbour's text.
#include <gtest/gtest.h>

#include <optional>

#include "catalogue/rowstore.h"

namespace {

const TFieldList kFields = {{"Name", TFieldType::String, 64, true},
                            {"Rate", TFieldType::Integer, 0, false},
                            {"Genre", TFieldType::String, 32, false}};

TRow MakeRow(const QString& name, std::optional<qint32> rate, const QString& genre) {
  return {name.isEmpty() ? TCell{} : TCell{name, 0, true}, rate ? TCell{QString(), *rate, true} : TCell{},
          genre.isEmpty() ? TCell{} : TCell{genre, 0, true}};
}

// Each row as "name|rate|genre", a missing value as "-".
std::vector<std::string> Dump(const TRowStore& s) {
  std::vector<std::string> out;
  for (size_t r = 0; r < s.size(); ++r) {
    auto text = [&](size_t c) { return s.HasValue(r, c) ? s.Text(r, c).toStdString() : std::string("-"); };
    out.push_back(text(0) + "|" + (s.HasValue(r, 1) ? std::to_string(s.Int(r, 1)) : "-") + "|" + text(2));
  }
  return out;
}

TEST(RowStore, TextsOfEveryScriptComeBackAsWrittenAndAnEmptyTextIsNoValue) {
  const std::vector<QString> texts = {
      "Radio Nova",                                  // ASCII
      QString::fromUtf8("Élan Fréquence"),          // Latin accents (two bytes)
      QString::fromUtf8("東京 FM"),                  // three-byte characters
      QString::fromUtf8("Hits \U0001F3B5 & more"),  // a character outside the basic plane
      QString::fromUtf8("Ωmega ß œ"),
  };
  TRowStore s(kFields);
  for (size_t i = 0; i < texts.size(); ++i) s.Append(MakeRow(texts[i], qint32(i) - 2, i % 2 ? QString() : texts[i]));
  ASSERT_EQ(s.size(), texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(texts[i].toStdString());
    EXPECT_EQ(s.Text(i, 0), texts[i]);
    EXPECT_EQ(s.Int(i, 1), qint32(i) - 2);
    EXPECT_EQ(s.HasValue(i, 2), i % 2 == 0);
    const TRow row = s.Row(i);
    EXPECT_EQ(row[0].Text, texts[i]);
    EXPECT_EQ(row[2].HasValue, i % 2 == 0);
    QString appended = "x";
    s.AppendText(i, 0, appended);
    EXPECT_EQ(appended, "x" + texts[i]);
  }
  // An integer column without a value reads 0; a text column gives no text for it.
  s.Append(MakeRow("", std::nullopt, ""));
  EXPECT_FALSE(s.HasValue(5, 0));
  EXPECT_FALSE(s.HasValue(5, 1));
  EXPECT_EQ(s.Int(5, 1), 0);
  EXPECT_TRUE(s.Cell(5, 0).Text.isEmpty());
  // A lone surrogate half cannot be kept as UTF-8: it becomes U+FFFD, the rest stays.
  s.Set(5, MakeRow(QString("a") + QChar(0xD800) + "b", 1, ""));
  EXPECT_EQ(s.Text(5, 0), QString("a") + QChar(0xFFFD) + "b");
}

TEST(RowStore, ChangingRemovingAndJoiningRowsKeepsEveryOtherRow) {
  TRowStore s(kFields);
  s.Append(MakeRow("one", 1, "rock"));
  s.Append(MakeRow("two", 2, "pop"));
  s.Append(MakeRow("three", std::nullopt, "jazz"));
  // A middle row grows, then shrinks to nothing in one column.
  s.Set(1, MakeRow(QString::fromUtf8("deux, bien plus long — é"), 20, "pop"));
  EXPECT_EQ(Dump(s), (std::vector<std::string>{"one|1|rock", "deux, bien plus long — é|20|pop", "three|-|jazz"}));
  s.Set(1, MakeRow("2", std::nullopt, ""));
  EXPECT_EQ(Dump(s), (std::vector<std::string>{"one|1|rock", "2|-|-", "three|-|jazz"}));
  EXPECT_TRUE(s.SameText(0, 0, 2));
  EXPECT_FALSE(s.SameText(0, 2, 2));

  s.Erase(0);
  EXPECT_EQ(Dump(s), (std::vector<std::string>{"2|-|-", "three|-|jazz"}));

  TRowStore more(kFields);
  more.Append(MakeRow("four", 4, "rock"));
  more.Append(MakeRow(QString::fromUtf8("cinq é"), 5, ""));
  s.AppendAll(std::move(more));
  EXPECT_TRUE(more.empty());
  EXPECT_EQ(Dump(s), (std::vector<std::string>{"2|-|-", "three|-|jazz", "four|4|rock", "cinq é|5|-"}));
  s.Erase(3);
  s.Append(MakeRow("six", 6, "blues"));
  EXPECT_EQ(Dump(s), (std::vector<std::string>{"2|-|-", "three|-|jazz", "four|4|rock", "six|6|blues"}));

  // Rows read one by one as TRow, as readers of every cell take them.
  std::vector<QString> names;
  for (const TRow& row : s) names.push_back(row[0].Text);
  EXPECT_EQ(names, (std::vector<QString>{"2", "three", "four", "six"}));
}

}  // namespace
