/*
 * Exercises CTelnetFilter, which strips Telnet commands from a received buffer in place, returns
 * how many data bytes remain at its front, and answers negotiations through an ITelnetResponder.
 * Each test pairs a filter with a recording responder, feeds bytes through FilterAll, then
 * compares the surviving data and the recorded replies. The tests cover the reply table,
 * terminal-type answers chosen by TermID, silent removal of other commands, IAC IAC collapsing to
 * one 0xFF, parser state kept across calls, and an overlong subnegotiation.
 */
#include "transport/telnet_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace telnet;
using Bytes = std::vector<uint8_t>;

// Records every responder call in arrival order, so a test can compare the whole reply stream,
// echo changes and log entries at once; termId must be set before the filter asks for it.
class CRecordingResponder : public ITelnetResponder {
public:
    // Appends rather than replaces, so consecutive replies concatenate into one byte stream.
    void SendCommand(const uint8_t* bytes, size_t length) override {
        sent.insert(sent.end(), bytes, bytes + length);
    }
    void SetLocalEcho(bool on) override { echo.push_back(on); }
    void LogNegotiation(int verb, int option) override { log.emplace_back(verb, option); }
    int TermID() const override { return termId; }

    Bytes sent;
    std::vector<bool> echo;
    std::vector<std::pair<int, int>> log;
    int termId = 0;
};

// Takes the input by value because the filter rewrites it in place. Resizing to the returned count
// drops the leftover tail: {'a', IAC, NOP, 'b'} keeps 2 bytes and yields "ab".
Bytes FilterAll(CTelnetFilter& filter, Bytes input) {
    const size_t kept = filter.Filter(input.data(), input.size());
    input.resize(kept);
    return input;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

struct NegotiationCase {
    uint8_t verb;
    uint8_t option;
    uint8_t reply;
    int echo;  // -1 unchanged, 0 off, 1 on
};

TEST(TelnetFilter, AnswersEveryNegotiationByTheTable) {
    // Per the table, ECHO and TTYPE are accepted in both directions, SGA is refused for DO but
    // accepted for WILL, and NAWS or unknown options are refused. DO ECHO turns local echo on,
    // WILL ECHO turns it off.
    const NegotiationCase cases[] = {
        {DO, OPT_ECHO, WILL, 1},     {DONT, OPT_ECHO, WONT, 0},  {WILL, OPT_ECHO, DO, 0},
        {WONT, OPT_ECHO, DONT, 1},   {DO, OPT_SGA, WONT, -1},    {DONT, OPT_SGA, WONT, -1},
        {WILL, OPT_SGA, DO, -1},     {WONT, OPT_SGA, DONT, -1},  {DO, OPT_TTYPE, WILL, -1},
        {DONT, OPT_TTYPE, WONT, -1}, {WILL, OPT_TTYPE, DO, -1},  {WONT, OPT_TTYPE, DONT, -1},
        {DO, OPT_NAWS, WONT, -1},    {WILL, OPT_NAWS, DONT, -1}, {DONT, 200, WONT, -1},
        {WONT, 0, DONT, -1},
    };
    for (const NegotiationCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "verb " << int(c.verb) << " option " << int(c.option));
        CRecordingResponder responder;
        CTelnetFilter filter(responder);
        // Each input is a bare three-byte command, so no data survives, and exactly one reply and
        // one log entry are expected.
        EXPECT_TRUE(FilterAll(filter, {IAC, c.verb, c.option}).empty());
        EXPECT_EQ(responder.sent, (Bytes{IAC, c.reply, c.option}));
        ASSERT_EQ(responder.log.size(), 1u);
        EXPECT_EQ(responder.log[0], std::make_pair(int(c.verb), int(c.option)));
        if (c.echo < 0) {
            EXPECT_TRUE(responder.echo.empty());
        } else {
            EXPECT_EQ(responder.echo, std::vector<bool>{c.echo == 1});
        }
    }
}

// The filter keeps no memory of earlier answers, so a repeated request gets a second identical
// reply.
TEST(TelnetFilter, RepeatedRequestsAreAnsweredEachTime) {
    CRecordingResponder responder;
    CTelnetFilter filter(responder);
    FilterAll(filter, {IAC, DO, OPT_TTYPE, IAC, DO, OPT_TTYPE});
    EXPECT_EQ(responder.sent, (Bytes{IAC, WILL, OPT_TTYPE, IAC, WILL, OPT_TTYPE}));
}

TEST(TelnetFilter, TerminalTypeAnswersFollowTermId) {
    const char* names[] = {"VT420", "VT320", "VT220", "VT102", "VT101", "VT100"};
    // Ids 0 to 5 map to the names in array order; the two checks after the loop show that -1 and 6
    // fall back to VT420.
    for (int id = 0; id < 6; ++id) {
        CRecordingResponder responder;
        responder.termId = id;
        CTelnetFilter filter(responder);
        FilterAll(filter, {IAC, SB, OPT_TTYPE, SEND, IAC, SE});
        EXPECT_EQ(responder.sent, Concat({{IAC, SB, OPT_TTYPE, IS}, Text(names[id]), {IAC, SE}})) << id;
    }
    EXPECT_STREQ(CTelnetFilter::TerminalName(-1), "VT420");
    EXPECT_STREQ(CTelnetFilter::TerminalName(6), "VT420");
}

TEST(TelnetFilter, OtherSubnegotiations) {
    struct Case {
        Bytes input;
        Bytes reply;
    } cases[] = {
        {{IAC, SB, OPT_TTYPE, IAC, SE}, {IAC, SB, OPT_TTYPE, IAC, SE}},      // empty: empty answer
        {{IAC, SB, OPT_TTYPE, IS, IAC, SE}, {IAC, SB, OPT_TTYPE, IAC, SE}},  // not SEND
        {{IAC, SB, OPT_NAWS, 0, 80, 0, 24, IAC, SE}, {}},                    // ignored
        {{IAC, SB, OPT_TTYPE, SEND, IAC, IAC, IAC, SE},
         Concat({{IAC, SB, OPT_TTYPE, IS}, Text("VT420"), {IAC, SE}})},
    };
    for (const Case& c : cases) {
        CRecordingResponder responder;
        CTelnetFilter filter(responder);
        // Appending "x" checks that the filter returns to plain data after IAC SE. In the last
        // case, the doubled IAC inside the subnegotiation does not end it early.
        EXPECT_TRUE(FilterAll(filter, Concat({c.input, Text("x")})) == Text("x"));
        EXPECT_EQ(responder.sent, c.reply);
    }
}

TEST(TelnetFilter, DataCommandsAndIacIac) {
    CRecordingResponder responder;
    CTelnetFilter filter(responder);
    // NOP, GA, AYT (246), DM (242) and an undefined command byte are removed without a reply.
    const Bytes input = {'a', IAC, NOP, 'b', IAC, GA, IAC, 246, IAC, 242, IAC, 17, 'c', IAC, IAC, 'd'};
    // Only the escaped IAC IAC survives, as one 0xFF; every other command vanishes.
    EXPECT_EQ(FilterAll(filter, input), (Bytes{'a', 'b', 'c', 0xFF, 'd'}));
    EXPECT_TRUE(responder.sent.empty());
}

// The same stream cut at every position (and byte by byte) gives the same
// display and the same replies as in one piece.
TEST(TelnetFilter, StateSurvivesEverySplit) {
    const Bytes stream = Concat({Text("login"),
                                 {IAC, DO, OPT_TTYPE, IAC, IAC, IAC, WILL, OPT_ECHO},
                                 {IAC, SB, OPT_TTYPE, SEND, IAC, SE},
                                 Text("ok"),
                                 {IAC, NOP, IAC, DO, OPT_NAWS}});
    CRecordingResponder whole;
    CTelnetFilter wholeFilter(whole);
    const Bytes expectedData = FilterAll(wholeFilter, stream);
    ASSERT_EQ(expectedData, Concat({Text("login"), {0xFF}, Text("ok")}));

    // The cut runs from 0 to the full size inclusive, so an empty first piece and an empty second
    // piece are both covered.
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        CRecordingResponder split;
        CTelnetFilter filter(split);
        Bytes data = FilterAll(filter, Bytes(stream.begin(), stream.begin() + cut));
        const Bytes rest = FilterAll(filter, Bytes(stream.begin() + cut, stream.end()));
        data.insert(data.end(), rest.begin(), rest.end());
        EXPECT_EQ(data, expectedData) << "cut at " << cut;
        EXPECT_EQ(split.sent, whole.sent) << "cut at " << cut;
    }
    // Feeding one byte per call splits every sequence at every point within a single run.
    CRecordingResponder single;
    CTelnetFilter byteFilter(single);
    Bytes data;
    for (uint8_t byte : stream) {
        const Bytes out = FilterAll(byteFilter, {byte});
        data.insert(data.end(), out.begin(), out.end());
    }
    EXPECT_EQ(data, expectedData);
    EXPECT_EQ(single.sent, whole.sent);
}

TEST(TelnetFilter, OverlongSubnegotiationIsBoundedAndStillAnswered) {
    CRecordingResponder responder;
    CTelnetFilter filter(responder);
    Bytes input = {IAC, SB, OPT_TTYPE, SEND};
    // The 5000 padding bytes follow SEND inside the subnegotiation; the TTYPE reply must still go
    // out, and the "ok" after SE must pass through.
    input.insert(input.end(), 5000, 'z');
    input.insert(input.end(), {IAC, SE, 'o', 'k'});
    EXPECT_EQ(FilterAll(filter, input), Text("ok"));
    EXPECT_EQ(responder.sent, Concat({{IAC, SB, OPT_TTYPE, IS}, Text("VT420"), {IAC, SE}}));
}

}  // namespace
