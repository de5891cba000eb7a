// Opening a stream by its address: what counts as an address (typed, pasted, dropped),
// the dialog's clipboard pre-fill, the XSPF reader over untrusted bytes, HLS playlists
// routed as streams, and the fields a stream announces about itself. No server, no window.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "support/qtprint.h"

#include "playback/metadata.h"
#include "playback/openaddress.h"
#include "playback/playlistcandidates.h"

namespace {

TEST(StreamAddress, WhatCountsAsAnAddress) {
  const struct {
    const char* text;
    const char* address;  // "" : none
  } cases[] = {
      {"http://radio.example.org:8000/live", "http://radio.example.org:8000/live"},
      {"  https://a.example/s.m3u8?token=x \n", "https://a.example/s.m3u8?token=x"},
      {"HTTP://A.EXAMPLE/X", "HTTP://A.EXAMPLE/X"},
      {"icy://a.example:8000/live", "http://a.example:8000/live"},
      {"radio.example.org:8000/live", "http://radio.example.org:8000/live"},
      {"localhost:8000/mp3", "http://localhost:8000/mp3"},
      {"127.0.0.1:8000", "http://127.0.0.1:8000"},
      {"http://[::1]:8000/live", "http://[::1]:8000/live"},
      {"https://radio.exemple.fr/flux-été?q=a%20b", "https://radio.exemple.fr/flux-été?q=a%20b"},
      {"http://user:mot@radio.example.org/live", "http://user:mot@radio.example.org/live"},
      // Not addresses: other schemes, local paths, words, several lines, blanks inside.
      {"", ""},
      {"   ", ""},
      {"ftp://a.example/x", ""},
      {"file:///home/a/x.pls", ""},
      {"javascript:alert(1)", ""},
      {"/home/a/radio.pls", ""},
      {"./radio.pls", ""},
      {"bonjour", ""},
      {"Bonjour tout le monde", ""},
      {"http://a.example/x\nhttp://b.example/y", ""},
      {"http://a.example/x y", ""},
      {"http://", ""},
      {"http:///path", ""},
      {"http://a.example/\x01x", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(StreamAddressOf(QString::fromUtf8(c.text)), QString::fromUtf8(c.address)) << c.text;
  // A huge paste is not searched.
  EXPECT_EQ(StreamAddressOf("http://a.example/" + QString(kMaxAddressLength, 'x')), QString());
}

TEST(OpenAddressDialog, ClipboardPreFillAndTheStationPlayed) {
  const struct {
    const char* clipboard;
    const char* field;
  } cases[] = {{"https://a.example/live.pls", "https://a.example/live.pls"},
               {"  icy://a.example:8000/ \n", "http://a.example:8000/"},
               {"Un texte copié", ""},
               {"notes.txt", ""},
               {"radio.example.org/live", ""},
               {"", ""},
               {"file:///etc/passwd", ""}};
  for (const auto& c : cases) {
    const TOpenAddress logic(QString::fromUtf8(c.clipboard));
    EXPECT_EQ(logic.Text(), QString::fromUtf8(c.field)) << c.clipboard;
    EXPECT_EQ(logic.CanOpen(), *c.field != 0) << c.clipboard;
  }

  TOpenAddress logic;
  EXPECT_FALSE(logic.CanOpen());
  EXPECT_EQ(logic.Station().Url, "");
  logic.SetText(" radio.example.org/flux ");
  ASSERT_TRUE(logic.CanOpen());
  const TStationRecord s = logic.Station();
  // Named after its address until the stream names itself.
  EXPECT_EQ(s.Radio, "http://radio.example.org/flux");
  EXPECT_EQ(s.Url, "http://radio.example.org/flux");
  EXPECT_EQ(s.Genre, "");
  EXPECT_EQ(s.StreamType, "");
}

// ---- Playlists: kinds, XSPF, HLS.

struct ListCase {
  const char* name;
  const char* url;
  QByteArray body;
  QStringList candidates;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class StationLists : public ::testing::TestWithParam<ListCase> {};

TEST_P(StationLists, CandidatesToTry) {
  const ListCase& c = GetParam();
  EXPECT_EQ(StationCandidates(c.url, PlaylistKindOf(c.url), c.body), c.candidates);
}

const ListCase kLists[] = {
    {"HlsMediaPlaylistIsTheStream", "http://h.example/live/index.m3u8",
     "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:6\n#EXTINF:6.0,\nseg1.ts\n#EXTINF:6.0,\nseg2.ts\n",
     {"http://h.example/live/index.m3u8"}},
    {"HlsMasterPlaylistIsTheStream", "http://h.example/master.m3u8",
     "#EXTM3U\r\n#EXT-X-STREAM-INF:BANDWIDTH=64000,CODECS=\"mp4a.40.2\"\r\nhttp://h.example/low.m3u8\r\n",
     {"http://h.example/master.m3u8"}},
    {"HlsTagInAnM3uToo", "/home/a/flux.m3u", "#EXTM3U\n#EXT-X-TARGETDURATION:10\nhttp://h.example/s1.aac\n",
     {"/home/a/flux.m3u"}},
    {"PlainM3u8ListsItsStations", "http://h.example/radios.m3u8",
     "#EXTM3U\n#EXTINF:-1,Une\nhttp://a.example/1\n#EXTINF:-1,Deux\nhttps://a.example/2\n",
     {"http://a.example/1", "https://a.example/2"}},
    {"TagNamedOnlyInAComment", "http://h.example/radios.m3u8", "#EXTM3U\n# see #EXT-X-TARGETDURATION\nhttp://a.example/1\n",
     {"http://a.example/1"}},
    {"XspfStreamsKeptFilesSkipped", "http://x.example/list.xspf",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
     "<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\"><trackList>"
     "<track><title>Une</title><location> http://a.example/1 </location></track>"
     "<track><location>file:///home/a/x.mp3</location></track>"
     "<track><location>icy://a.example/3</location><location>https://a.example/4</location></track>"
     "</trackList></playlist>",
     {"http://a.example/1", "http://a.example/3", "https://a.example/4"}},
    {"XspfLocationOutsideATrackIgnored", "http://x.example/list.xspf",
     "<playlist><location>http://a.example/no</location><trackList><track><location>http://a.example/yes</location>"
     "</track></trackList></playlist>",
     {"http://a.example/yes"}},
    {"XspfCutShortGivesWhatCameBefore", "http://x.example/list.xspf",
     "<playlist><trackList><track><location>http://a.example/1</location></track><track><locat", {"http://a.example/1"}},
    {"XspfWithEntitiesIsNotRead", "http://x.example/list.xspf",
     "<?xml version=\"1.0\"?><!DOCTYPE playlist [<!ENTITY a \"http://a.example/\">]>"
     "<playlist><trackList><track><location>&a;1</location></track></trackList></playlist>",
     {}},
    {"NotXmlAtAll", "http://x.example/list.xspf", "\xff\xfe\x00garbage<<<>>>", {}},
    {"PlainAddressIsNoList", "http://a.example/live", "", {}},
};

INSTANTIATE_TEST_SUITE_P(Kinds, StationLists, ::testing::ValuesIn(kLists),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StationLists, KindsByEndingAndBounds) {
  EXPECT_EQ(PlaylistKindOf("http://x/a.m3u8"), TPlaylistKind::M3u8);
  EXPECT_EQ(PlaylistKindOf("http://x/a.xspf"), TPlaylistKind::Xspf);
  EXPECT_EQ(PlaylistKindOf("/home/a/b.pls"), TPlaylistKind::Pls);
  EXPECT_EQ(PlaylistKindOf("http://x/a.m3u8?x=1"), TPlaylistKind::None);
  // A thousand tracks at most, whatever the file holds.
  QByteArray many = "<playlist><trackList>";
  for (int i = 0; i < 1500; ++i) many += "<track><location>http://a.example/" + QByteArray::number(i) + "</location></track>";
  many += "</trackList></playlist>";
  EXPECT_EQ(XspfLocations(many).size(), 1000);
  // A body over the bound is not read at all.
  EXPECT_TRUE(XspfLocations(QByteArray(kMaxPlaylistBody + 1, ' ')).isEmpty());
  EXPECT_FALSE(IsHlsPlaylist(QByteArray(kMaxPlaylistBody + 10, '#')));
}

// ---- What a stream announces.

TEST(AnnouncedFields, FromIcyAndHttpBlocks) {
  const QStringList http = {"HTTP/1.0 200 OK", "Content-Type: audio/mpeg", "icy-name:Zova Jazz",
                            "icy-genre:Jazz,Blues", "icy-url:http://zova.example/", "icy-br:128"};
  const TTagEffects h = DumpTags(TTagKind::Http, http);
  EXPECT_EQ(h.RadioName, "Zova Jazz");
  EXPECT_EQ(h.BitRate, "128");
  EXPECT_EQ(h.AnnouncedGenre, "Jazz,Blues");
  EXPECT_EQ(h.Web, "http://zova.example/");
  EXPECT_FALSE(h.Genre) << "the face shows an ICY block's genre only";

  const TTagEffects i = DumpTags(TTagKind::Icy, {"ICY 200 OK", "icy-genre:Rock", "icy-url:  "});
  EXPECT_EQ(i.Genre, "Rock");
  EXPECT_EQ(i.AnnouncedGenre, "Rock");
  EXPECT_FALSE(i.Web) << "a blank page is no page";
  EXPECT_FALSE(DumpTags(TTagKind::Id3v2, {"icy-url:http://x/"}).Web);
}

}  // namespace
