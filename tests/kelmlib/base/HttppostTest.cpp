#include "kelmlib/base/Httppost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// WinSock as a test describes it: which step fails, the host's name and its address list. It
// records what was called so that tests see the clean-up.
class FakeWinSock : public vMachineLookup {
public:
    enum Failure { none, bind, startup, hostName, hostEntry, throws };

    Failure fails = none;
    std::string name = "myhost";
    std::vector<std::array<unsigned char, 4>> addresses; // network order, as in a host entry
    std::string askedFor;
    int released = 0, cleaned = 0, started = 0;

    bool Bind() override { return fails != bind; }
    void Release() override { ++released; }
    bool Startup() override
    {
        ++started;
        return fails != startup;
    }
    void Cleanup() override { ++cleaned; }
    bool HostName(char* buffer, int size) override
    {
        if (fails == hostName)
            return false;
        // Like gethostname: the name as it is, no more than the buffer.
        std::memset(buffer, 'x', size_t(size));
        std::memcpy(buffer, name.c_str(), std::min(size_t(size), name.size() + 1));
        return true;
    }
    char** HostAddresses(const char* host) override
    {
        askedFor = host;
        if (fails == throws)
            throw std::runtime_error("resolver failed");
        if (fails == hostEntry)
            return nullptr;
        list_.clear();
        for (auto& a : addresses)
            list_.push_back(reinterpret_cast<char*>(a.data()));
        list_.push_back(nullptr);
        return list_.data();
    }
    uint32_t NetworkToHost(uint32_t value) override
    {
        unsigned char b[4];
        std::memcpy(b, &value, 4);
        return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    }

private:
    std::vector<char*> list_;
};

struct Outcome {
    std::string host, addresses;
};

Outcome Lookup(FakeWinSock& winsock)
{
    AnsiString host = "stale", addresses = "stale";
    DetermineMachine(winsock, host, addresses);
    return {host.str(), addresses.str()};
}

TEST(DetermineMachineTest, FailedStepsLeaveThePlaceholders)
{
    struct Case {
        FakeWinSock::Failure fails;
        const char* host;
        const char* addresses;
        int cleaned; // WinSock shut down only when it was started
    };
    const Case cases[] = {
        {FakeWinSock::bind, "-", "-", 0},        {FakeWinSock::startup, "-", "-", 0},
        {FakeWinSock::hostName, "-", "-", 1},    {FakeWinSock::hostEntry, "MYHOST", "-", 1},
        {FakeWinSock::throws, "MYHOST", "-", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.fails));
        FakeWinSock winsock;
        winsock.fails = c.fails;
        winsock.addresses = {{10, 0, 0, 1}};
        Outcome out = Lookup(winsock);
        EXPECT_EQ(out.host, c.host);
        EXPECT_EQ(out.addresses, c.addresses);
        EXPECT_EQ(winsock.cleaned, c.cleaned);
        EXPECT_EQ(winsock.released, 1); // also when a function was missing from a loaded library
    }
}

TEST(DetermineMachineTest, AnEmptyHostNameEndsTheLookup)
{
    FakeWinSock winsock;
    winsock.name = "";
    Outcome out = Lookup(winsock);
    EXPECT_EQ(out.host, "-");
    EXPECT_EQ(out.addresses, "-");
    EXPECT_TRUE(winsock.askedFor.empty());
    EXPECT_EQ(winsock.cleaned, 1);
}

TEST(DetermineMachineTest, AddressesFollowEachOtherWithoutSeparator)
{
    FakeWinSock winsock;
    winsock.addresses = {{192, 168, 1, 2}, {10, 0, 0, 1}};
    Outcome out = Lookup(winsock);
    EXPECT_EQ(out.host, "MYHOST");
    EXPECT_EQ(out.addresses, "192.168.1.210.0.0.1");
    EXPECT_EQ(winsock.askedFor, "MYHOST"); // the upper-cased name is looked up
    EXPECT_EQ(winsock.cleaned, 1);
    EXPECT_EQ(winsock.released, 1);
}

TEST(DetermineMachineTest, AtMostSixAddressesAndNoneGivesEmptyText)
{
    FakeWinSock winsock;
    for (unsigned char i = 1; i <= 8; ++i)
        winsock.addresses.push_back({1, 2, 3, i});
    EXPECT_EQ(Lookup(winsock).addresses, "1.2.3.11.2.3.21.2.3.31.2.3.41.2.3.51.2.3.6");

    winsock.addresses = {{255, 255, 255, 255}};
    EXPECT_EQ(Lookup(winsock).addresses, "255.255.255.255");

    winsock.addresses.clear();
    EXPECT_EQ(Lookup(winsock).addresses, "");
}

TEST(DetermineMachineTest, OnlyLatinLettersAreUpperCased)
{
    FakeWinSock winsock;
    // An accented Latin letter (a byte of the upper half) and Cyrillic ones.
    winsock.name = "ws-07.p"
                   "\xE9"
                   "lda.рабочий";
    EXPECT_EQ(Lookup(winsock).host, "WS-07.P"
                                    "\xE9"
                                    "LDA.рабочий");
}

TEST(DetermineMachineTest, TheNameIsCutToTheBuffer)
{
    FakeWinSock winsock;
    winsock.name = std::string(150, 'h'); // no terminating zero fits into the 100 bytes
    Outcome out = Lookup(winsock);
    EXPECT_EQ(out.host, std::string(99, 'H'));
}

TEST(DetermineMachineTest, TheMachineAnswersWithNameAndAddressesOrPlaceholders)
{
    AnsiString host, addresses;
    DetermineMachine(host, addresses);
#ifdef _WIN32
    ASSERT_FALSE(host.IsEmpty());
    for (char c : host.str())
        EXPECT_FALSE(c >= 'a' && c <= 'z') << host.str();
    if (addresses.str() != "-" && !addresses.IsEmpty()) {
        EXPECT_EQ(addresses.str().find_first_not_of("0123456789."), std::string::npos) << addresses.str();
    }
#else
    // No WinSock here: as on a machine without the library.
    EXPECT_EQ(host.str(), "-");
    EXPECT_EQ(addresses.str(), "-");
#endif
}

} // namespace
