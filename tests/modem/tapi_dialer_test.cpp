/*
 * Unit tests for the dialer's helpers and for CTapiDialer. They cover result-code classification,
 * the parsing of `Modems` profile entries, the check on dialable numbers, listing and configuring
 * modems through a platform that stands in for a configuration dialog, and the NO CARRIER watcher
 * fed in chunks.
 */
#include "transport/tapi_dialer.h"

#include <gtest/gtest.h>

#include "tests/common/test_platform.h"
#include "transport/modem_transport.h"

namespace {

// Surrounding spaces are ignored. CONNECT may carry a rate suffix, but "CONNECTED" is not a match.
// Numeric codes map too, while echoed commands, empty lines and unknown words give None.
TEST(ModemReplies, ClassifiesResultCodes) {
    struct Case {
        const char* line;
        ModemResult result;
    } cases[] = {
        {"OK", ModemResult::Ok},
        {" OK ", ModemResult::Ok},
        {"CONNECT", ModemResult::Connect},
        {"CONNECT 9600", ModemResult::Connect},
        {"CONNECT 33600/ARQ", ModemResult::Connect},
        {"CONNECTED", ModemResult::None},
        {"BUSY", ModemResult::Busy},
        {"NO CARRIER", ModemResult::NoCarrier},
        {"NO DIALTONE", ModemResult::NoDialtone},
        {"NO DIAL TONE", ModemResult::NoDialtone},
        {"ERROR", ModemResult::Error},
        {"NO ANSWER", ModemResult::NoAnswer},
        {"RING", ModemResult::Ring},
        {"0", ModemResult::Ok},
        {"1", ModemResult::Connect},
        {"3", ModemResult::NoCarrier},
        {"7", ModemResult::Busy},
        {"ATDT5551000", ModemResult::None},
        {"", ModemResult::None},
        {"OKAY", ModemResult::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClassifyModemLine(c.line), c.result) << c.line;
    }
}

// The value splits at its first two commas into name, device and init, so the init string may hold
// commas itself. Spaces around each field are trimmed, and missing fields come back empty.
TEST(ModemEntries, ParsesNameDeviceAndInitString) {
    struct Case {
        const char* value;
        const char* name;
        const char* device;
        const char* init;
    } cases[] = {
        {"USR Courier, /dev/ttyUSB0 , AT&F1E0", "USR Courier", "/dev/ttyUSB0", "AT&F1E0"},
        {"Fax,/dev/ttyS1,ATZ,S7=60", "Fax", "/dev/ttyS1", "ATZ,S7=60"},
        {"Bare,/dev/ttyS2", "Bare", "/dev/ttyS2", ""},
        {"OnlyName", "OnlyName", "", ""},
    };
    for (const Case& c : cases) {
        const ModemEntry entry = ParseModemEntry(c.value);
        EXPECT_EQ(entry.name, c.name);
        EXPECT_EQ(entry.device, c.device);
        EXPECT_EQ(entry.init, c.init);
    }
}

TEST(ModemEntries, AcceptsOnlyDialableNumbers) {
    for (const char* good : {"5551000", "9,1 (555) 123-4567", "*70W555#", "P12.34"}) {
        EXPECT_TRUE(IsDialableNumber(good)) << good;
    }
    // A CR or ';' would let the number carry further commands to the modem.
    for (const char* bad : {"", "555\rATH", "555;ATZ", "555\n", "+++", "555\x1b"}) {
        EXPECT_FALSE(IsDialableNumber(bad)) << bad;
    }
    // The length is bounded as well: a run of 65 digits is refused.
    EXPECT_FALSE(IsDialableNumber(std::string(65, '5')));
}

// Records the entry the dialer offers. When `accept` is set it replaces that entry with `answer`,
// acting as the user's edit; otherwise it reports a cancel.
class CConfiguringPlatform : public CTestPlatform {
public:
    bool ConfigureModem(ModemEntry& modem) override {
        seen = modem;
        if (!accept) {
            return false;
        }
        modem = answer;
        return true;
    }
    bool accept = true;
    ModemEntry seen;
    ModemEntry answer;
};

TEST(TapiDialer, ListsAndConfiguresModemsOfTheProfile) {
    CConfiguringPlatform platform;
    platform.profile.WriteString("Modems", "Modem1", "First,/dev/ttyS1,ATZ");
    platform.profile.WriteString("Modems", "Modem2", "Second,/dev/ttyUSB0,");
    platform.profile.WriteString("Modems", "Modem4", "After a gap,/dev/ttyS9,AT");
    CTapiDialer dialer(platform);
    EXPECT_TRUE(dialer.EnsureTapi());
    // Listing stops at the first gap in the Modem<n> keys, so Modem4 after a missing Modem3 is not
    // listed and index 2 is out of range.
    EXPECT_EQ(dialer.ListModems(), (std::vector<std::string>{"First", "Second"}));
    EXPECT_FALSE(dialer.Modem(2));
    EXPECT_FALSE(dialer.Modem(-1));

    platform.answer = {"First", "/dev/ttyACM0", "AT&F,S0=0"};
    // The platform sees the stored entry, and the one it returns is written back as
    // "name,device,init".
    EXPECT_TRUE(dialer.ConfigureModem(0));
    EXPECT_EQ(platform.seen.device, "/dev/ttyS1");
    EXPECT_EQ(platform.profile.GetString("Modems", "Modem1", ""), "First,/dev/ttyACM0,AT&F,S0=0");
    EXPECT_EQ(dialer.Modem(0)->init, "AT&F,S0=0");

    // A comma in the name would be read back as a field separator.
    platform.answer = {"Bad,Name", "/dev/ttyS1", "ATZ"};  // not storable
    EXPECT_FALSE(dialer.ConfigureModem(1));
    platform.accept = false;
    EXPECT_FALSE(dialer.ConfigureModem(1));
    // Neither refusal touched the profile. Index 7 is out of range.
    EXPECT_EQ(platform.profile.GetString("Modems", "Modem2", ""), "Second,/dev/ttyUSB0,");
    EXPECT_FALSE(dialer.ConfigureModem(7));
}

TEST(TapiDialer, PlatformWithoutDialogRefusesConfiguration) {
    CTestPlatform platform;
    platform.profile.WriteString("Modems", "Modem1", "First,/dev/ttyS1,ATZ");
    CTapiDialer dialer(platform);
    // The base test platform offers no dialog, so configuring fails and the stored entry stays as
    // it was.
    EXPECT_FALSE(dialer.ConfigureModem(0));
    EXPECT_EQ(platform.profile.GetString("Modems", "Modem1", ""), "First,/dev/ttyS1,ATZ");
    EXPECT_TRUE(std::string(CTapiDialer::kNoModemText).find("\"Modems\" section of Zorvane.conf") !=
                std::string::npos);
}

// "NO CARRIER" counts only at the start of a line, also when split across chunks.
TEST(NoCarrierWatch, FindsTheLineAcrossChunks) {
    struct Case {
        std::vector<std::string> chunks;
        bool found;
    } cases[] = {
        {{"\r\nNO CARRIER\r\n"}, true},
        {{"text\r\nNO CA", "RRIER"}, true},
        {{"NO CARRIER"}, true},
        {{"\r\nNO CARRIE", "X"}, false},
        {{"there is NO CARRIER here"}, false},
        {{"\nNNO CARRIER"}, false},
        {{"\r", "\n", "N", "O CARRIER"}, true},
    };
    // Each case uses a fresh watcher, so no state carries over between cases. The splits cover a
    // break inside the phrase and CR and LF arriving in separate chunks.
    for (const Case& c : cases) {
        CNoCarrierWatch watch;
        bool found = false;
        for (const std::string& chunk : c.chunks) {
            // Feed comes before `|| found`, so every chunk is still fed after a match instead of
            // being skipped by short-circuit.
            found = watch.Feed(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size()) || found;
        }
        EXPECT_EQ(found, c.found) << c.chunks.front();
    }
}

}  // namespace
