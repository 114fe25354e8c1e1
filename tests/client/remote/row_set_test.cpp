/*
 * Exercises RowSet as a cursor over provider answers: typed reads by column name, nulls, refused
 * conversions, moving, refreshing, closing and reopening. Small fixed answers come from a canned
 * peer, while a second fixture streams a body of 20,000 rows in chunks, whole, garbled or cut
 * short. In both, the peer must be reachable and the connection open before OpenProvider runs; a
 * failed open leaves the row set closed but the connection usable.
 */
#include "remote/row_set.h"
#include "remote/providers.h"
#include "remote/remote_error.h"

#include "canned_provider.h"
#include "local_http_server.h"
#include "rows_cells.h"

#include "wire/json.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

namespace {

// Three rows with distinct jobs: row 0 has ordinary values, row 1 is null except for CODE, and row
// 2 holds empty texts and late times. BIG in row 0 is 3000000000, above the 32-bit limit of
// 2147483647, so that reading it as an integer must fail.
const char* kTypes = R"({"columns":[
    {"name":"EMPLOYEE","type":"integer"},{"name":"Name","type":"string"},{"name":"WNAME","type":"widestring"},
    {"name":"HOURS","type":"float"},{"name":"DAY","type":"date"},{"name":"STAMP","type":"datetime"},
    {"name":"AT","type":"time"},{"name":"PHOTO","type":"blob"},{"name":"CODE","type":"string"},
    {"name":"BIG","type":"integer"}],
  "rows":[
    [1001,"Anna","Żaneta",7.25,"2026-12-20","2026-12-20T06:30:15.250","06:30:00","AAEC/w==","42",3000000000],
    [null,null,null,null,null,null,null,null,"x",null],
    [1003,"Carl","",0.5,"2027-01-02","2027-01-02T23:59:59.999","23:59:59","","",-1]]})";

// Columns without rows, so that reads by a known name can be told apart from reads by an unknown
// one.
const char* kEmpty =
    R"({"columns":[{"name":"MNAME","type":"string"},{"name":"CLIENTMODULE","type":"integer"}],"rows":[]})";

class RowSetReads : public ::testing::Test {
protected:
    void SetUp() override {
        peer_.aim(connection_);
        connection_.open();
    }

    CannedProvider peer_{{{"TYPES", kTypes}, {"EMPTY", kEmpty}}};
    RemoteConnection connection_;
    RowSet rows_{connection_};
};

TEST_F(RowSetReads, TypedReadsOfTheCurrentRowByCaseInsensitiveName) {
    OpenProvider(rows_, "TYPES", {});
    ASSERT_TRUE(rows_.Active());
    EXPECT_EQ(rows_.AsInteger("employee"), 1001);
    EXPECT_EQ(rows_.AsString("EMPLOYEE"), "1001");
    EXPECT_EQ(rows_.AsString("NAME"), "Anna");
    EXPECT_EQ(rows_.AsString("name"), "Anna");
    EXPECT_EQ(rows_.AsWideString("WName"), QString::fromUtf8("Żaneta"));
    EXPECT_DOUBLE_EQ(rows_.AsFloat("HOURS"), 7.25);
    // Reading a float as an integer drops the fraction here: 7.25 gives 7.
    EXPECT_EQ(rows_.AsInteger("HOURS"), 7);
    EXPECT_EQ(rows_.AsDateTime("DAY"), QDateTime(QDate(2026, 12, 20), QTime(0, 0)));
    EXPECT_EQ(rows_.AsDateTime("STAMP"), QDateTime(QDate(2026, 12, 20), QTime(6, 30, 15, 250)));
    // A time without a date is placed on 1899-12-30, so 06:30:00 becomes half past six on that
    // day.
    EXPECT_EQ(rows_.AsDateTime("AT"), QDateTime(QDate(1899, 12, 30), QTime(6, 30)));
    EXPECT_EQ(rows_.AsString("STAMP"), "2026-12-20T06:30:15.250");
    EXPECT_EQ(rows_.AsInteger("CODE"), 42);
    EXPECT_DOUBLE_EQ(rows_.AsFloat("CODE"), 42.0);
    // The base64 text AAEC/w== decodes to the bytes 00 01 02 ff. The length 4 has to be given,
    // because the first byte is a NUL and would otherwise end the literal at once.
    EXPECT_EQ(rows_.AsBytes("PHOTO"), QByteArray("\x00\x01\x02\xff", 4));

    QBuffer device;
    device.open(QIODevice::WriteOnly);
    rows_.SaveBlobTo("photo", device);
    EXPECT_EQ(device.data(), QByteArray("\x00\x01\x02\xff", 4));
}

TEST_F(RowSetReads, NullsReadAsEmptyValues) {
    OpenProvider(rows_, "TYPES", {});
    rows_.Next();
    // CODE is left out because it holds "x" in this row; the check at the end of the test shows
    // that IsNull looks at the column and not at the row as a whole.
    for (const char* column : {"EMPLOYEE", "NAME", "WNAME", "HOURS", "DAY", "STAMP", "AT", "PHOTO"}) {
        EXPECT_TRUE(rows_.IsNull(column)) << column;
        EXPECT_EQ(rows_.AsString(column), "") << column;
    }
    EXPECT_EQ(rows_.AsInteger("EMPLOYEE"), 0);
    EXPECT_EQ(rows_.AsFloat("HOURS"), 0);
    EXPECT_FALSE(rows_.AsDateTime("STAMP").isValid());
    EXPECT_TRUE(rows_.AsBytes("PHOTO").isEmpty());
    EXPECT_FALSE(rows_.IsNull("CODE"));
}

TEST_F(RowSetReads, ReadsThatCannotSucceedRaiseAClearError) {
    OpenProvider(rows_, "TYPES", {});
    struct Bad {
        const char* what;
        std::function<void()> read;
    };
    // The lambdas run later, inside the loop's try block, so a read that raises is judged there
    // and the remaining cases still run. MoveTo(3) is one past the end, as three rows are numbered
    // 0 to 2.
    const Bad reads[] = {
        {"unknown column", [&] { rows_.AsString("NOSUCH"); }},
        {"64-bit value as 32-bit integer", [&] { rows_.AsInteger("BIG"); }},
        {"text as integer", [&] { rows_.AsInteger("NAME"); }},
        {"text as number", [&] { rows_.AsFloat("NAME"); }},
        {"text as date-time", [&] { rows_.AsDateTime("NAME"); }},
        {"number as date-time", [&] { rows_.AsDateTime("EMPLOYEE"); }},
        {"number as bytes", [&] { rows_.AsBytes("EMPLOYEE"); }},
        {"row out of range", [&] { rows_.MoveTo(3); }},
    };
    for (const Bad& bad : reads) {
        try {
            bad.read();
            // ADD_FAILURE records the missing error without leaving the loop.
            ADD_FAILURE() << bad.what << ": no error";
        } catch (const RemoteError& error) {
            EXPECT_EQ(error.kind(), RemoteError::Kind::Usage) << bad.what;
        }
    }
}

TEST_F(RowSetReads, CursorWalksEveryRowAndStopsAtTheEnd) {
    OpenProvider(rows_, "TYPES", {});
    EXPECT_EQ(rows_.RecordCount(), 3);
    EXPECT_FALSE(rows_.IsEmpty());
    QStringList names;
    // The null name in row 1 reads as an empty text, so the list still gets three entries.
    for (rows_.First(); !rows_.Eof(); rows_.Next()) names << rows_.AsString("NAME");
    EXPECT_EQ(names, QStringList({"Anna", "", "Carl"}));
    EXPECT_EQ(rows_.AsString("NAME"), "Carl");  // stays on the last row
    // Next at the end is harmless: the cursor stays put and Eof remains true.
    rows_.Next();
    EXPECT_TRUE(rows_.Eof());

    // MoveTo clears Eof, even after the cursor has run off the end.
    rows_.MoveTo(1);
    EXPECT_FALSE(rows_.Eof());
    EXPECT_EQ(rows_.CurrentRow(), 1);
    EXPECT_EQ(rows_.AsString("CODE"), "x");
    // Refresh puts the cursor back on row 0, so a caller that needs its place must remember it and
    // move there again.
    rows_.Refresh();
    EXPECT_EQ(rows_.CurrentRow(), 0);
    EXPECT_EQ(rows_.AsInteger("EMPLOYEE"), 1001);
}

TEST_F(RowSetReads, AnEmptyResultIsOpenAndAtItsEnd) {
    OpenProvider(rows_, "EMPTY", {ProviderParam::String("USERNAME", "NOBODY")});
    EXPECT_TRUE(rows_.Active());
    EXPECT_TRUE(rows_.Eof());
    EXPECT_TRUE(rows_.IsEmpty());
    EXPECT_EQ(rows_.RecordCount(), 0);
    // With no current row, a known column reads as an empty value, while an unknown name still
    // raises.
    EXPECT_EQ(rows_.AsString("MNAME"), "");
    EXPECT_EQ(rows_.AsInteger("CLIENTMODULE"), 0);
    EXPECT_THROW(rows_.AsString("NOSUCH"), RemoteError);
}

TEST_F(RowSetReads, AClosedRowSetHasNoRowsAndRefusesReads) {
    EXPECT_FALSE(rows_.Active());
    EXPECT_TRUE(rows_.Eof());
    EXPECT_EQ(rows_.RecordCount(), 0);
    EXPECT_THROW(rows_.AsInteger("EMPLOYEE"), RemoteError);
    EXPECT_THROW(rows_.Refresh(), RemoteError);
    EXPECT_THROW(rows_.Open(), RemoteError);  // no provider name yet

    OpenProvider(rows_, "TYPES", {});
    // The failed open closes the rows of TYPES rather than keeping them, and ProviderName already
    // reports the new name.
    EXPECT_THROW(OpenProvider(rows_, "NOSUCH", {}), RemoteError);
    EXPECT_FALSE(rows_.Active());
    EXPECT_EQ(rows_.ProviderName(), "NOSUCH");
}

TEST_F(RowSetReads, CallsOfOneConnectionShareOneSocketUntilItCloses) {
    OpenProvider(rows_, "TYPES", {});
    OpenProvider(rows_, "EMPTY", {});
    std::vector<int> ports = peer_.clientPorts();
    // One port is listed per call: opening the session and two providers make three, all from the
    // same socket.
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_EQ(ports[1], ports[0]);
    EXPECT_EQ(ports[2], ports[0]);

    connection_.close();
    connection_.open();
    ports = peer_.clientPorts();
    // Closing and opening adds a single entry, the new session's call, and it comes from a new
    // socket.
    ASSERT_EQ(ports.size(), 4u);
    EXPECT_NE(ports[3], ports[0]);
}

// Large answers come chunked, as the server sends them, in pieces that end
// anywhere in a row.
constexpr std::size_t kPiece = 1000;

// Builds the body with the wire writer itself. The names carry a two-byte letter and quotes that
// need escaping, so a piece may end inside a character or an escape.
std::string largeBody() {
    std::string body;
    wire::RowsWriter writer(body);
    writer.columns({{"EMPLOYEE", wire::Type::Integer},
                    {"NAME", wire::Type::String},
                    {"HOURS", wire::Type::Float},
                    {"PHOTO", wire::Type::Blob}});
    for (int row = 0; row < 20'000; ++row) {
        writer.beginRow();
        writer.integer(row);
        writer.text("Ånna \"" + std::to_string(row) + "\"");
        writer.real(row * 0.25);
        // Rows divisible by 1000 get 3000 bytes, three times kPiece, filled with the row number
        // divided by 1000. Row 19,000 therefore holds 3000 bytes of value 19; the others have an
        // empty blob.
        writer.blob(row % 1000 == 0 ? std::string(3000, static_cast<char>(row / 1000)) : std::string());
        writer.endRow();
    }
    writer.finish();
    return body;
}

class ChunkedAnswers : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string large = largeBody();
        // GARBLED has a raw control byte put in at its middle, which JSON allows neither inside a
        // string nor between tokens. CUT is just the first half.
        bodies_ = {{"LARGE", large},
                   {"GARBLED", large.substr(0, large.size() / 2) + "\x01" + large.substr(large.size() / 2)},
                   {"CUT", large.substr(0, large.size() / 2)}};
        peer_.server().Post("/datasnap/session", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(R"({"session":"chunked"})", "application/json");
        });
        peer_.server().Post(
            R"(/datasnap/provider/([^/]+)/open)", [this](const httplib::Request& request, httplib::Response& response) {
                const std::string name = request.matches[1];
                // The chunk callback runs after this handler has returned, so it needs a body that
                // lives on. The pointer goes into bodies_, whose map nodes stay in place.
                const std::string* body = &bodies_.at(name);
                // CUT ends without its last chunk, as when the server loses its database mid-answer.
                const bool cut = name == "CUT";
                response.set_chunked_content_provider(
                    "application/json", [body, cut](std::size_t offset, httplib::DataSink& sink) {
                        // The offset counts the body bytes already written. The last piece is
                        // shortened to what is left, so the callback never reads beyond the body.
                        if (offset < body->size())
                            return sink.write(body->data() + offset, std::min(kPiece, body->size() - offset));
                        // Returning false breaks the answer off without its closing chunk;
                        // sink.done() is what ends a complete one.
                        if (cut) return false;
                        sink.done();
                        return true;
                    });
            });
        peer_.start();
        connection_.setParam(RemoteConnection::HostName, "127.0.0.1");
        connection_.setParam(RemoteConnection::Port, QString::number(peer_.port()));
        connection_.open();
    }

    // Declared before peer_ and so destroyed after it, which keeps the bodies alive while the
    // server still answers.
    std::map<std::string, std::string> bodies_;
    LocalHttpServer peer_;
    RemoteConnection connection_;
    RowSet rows_{connection_};
};

TEST_F(ChunkedAnswers, ALargeAnswerReadsAsItsWholeBodyAndCloseReleasesIt) {
    OpenProvider(rows_, "LARGE", {});
    EXPECT_EQ(cellTexts(*rows_.rows()), cellTexts(wire::Rows::decode(bodies_.at("LARGE"))));

    // A weak pointer does not keep the rows alive, so its expiry after Close proves that nothing
    // else still holds them.
    const std::weak_ptr<const wire::Rows> kept = rows_.rows();
    rows_.Close();
    EXPECT_TRUE(kept.expired());
    EXPECT_EQ(rows_.RecordCount(), 0);

    OpenProvider(rows_, "LARGE", {});
    EXPECT_EQ(rows_.RecordCount(), 20'000);
    rows_.MoveTo(19'000);
    EXPECT_EQ(rows_.AsBytes("PHOTO"), QByteArray(3000, 19));
}

// Both faults must leave the row set closed and the same connection able to fetch LARGE in full.
// The kinds differ: a body that arrives but cannot be parsed is an Answer error, one that breaks
// off is a Transport error.
TEST_F(ChunkedAnswers, FaultyAnswersRaiseAndTheConnectionServesTheNextCall) {
    const struct {
        const char* provider;
        RemoteError::Kind kind;
        const char* messagePart;
    } cases[] = {{"GARBLED", RemoteError::Kind::Answer, "are unreadable: provider answer: not valid JSON"},
                 {"CUT", RemoteError::Kind::Transport, "failed"}};
    for (const auto& faulty : cases) {
        SCOPED_TRACE(faulty.provider);
        try {
            OpenProvider(rows_, faulty.provider, {});
            FAIL() << "opened";
        } catch (const RemoteError& error) {
            EXPECT_EQ(error.kind(), faulty.kind) << error.what();
            EXPECT_NE(std::string(error.what()).find(faulty.messagePart), std::string::npos) << error.what();
        }
        EXPECT_FALSE(rows_.Active());
        OpenProvider(rows_, "LARGE", {});
        EXPECT_EQ(rows_.RecordCount(), 20'000);
    }
}

}  // namespace
