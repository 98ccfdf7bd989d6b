// A package of many records keeps room for new bodies before its catalogue: adds go there without
// moving the catalogue, a replacing update puts the object at the end and leaves its old record
// deleted until the deleted records are as many as the live ones. The file stays a package an
// independent reader takes whole.
#include "Packagecheck.h"

#include "kelmlib/package/Fpacket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes File(FPACK& p)
{
    Bytes bytes(size_t(p.GetFileSize()));
    EXPECT_EQ(p.GetBody(bytes.data(), int64_t(bytes.size())), int64_t(bytes.size()));
    return bytes;
}

// The independent reading of the file: every live object with its body.
std::vector<std::pair<std::string, std::string>> Checked(FPACK& p)
{
    const packcheck::Report report = packcheck::CheckPackage(File(p), true);
    EXPECT_TRUE(report.Ok()) << report.error;
    std::vector<std::pair<std::string, std::string>> objects;
    for (const packcheck::Object& o : report.objects)
        objects.emplace_back(o.name, std::string(o.bytes.begin(), o.bytes.end()));
    return objects;
}

std::string Body(int i, int version)
{
    return "body " + std::to_string(i) + " version " + std::to_string(version) +
           std::string(size_t(i % 50), '.');
}

TEST(RoomyPackage, AddsFillTheRoomAndUpdatesGoToTheEnd)
{
    FPACK p;
    p.UseMemoryFile();
    ASSERT_TRUE(p.Open("mem", nullptr, 100000, false));
    constexpr int n = 600;
    int moves = 0;
    for (int i = 0; i < n; ++i) {
        const int32_t offset = p.Header.catalogOffset;
        const std::string body = Body(i, 0);
        ASSERT_TRUE(p.AddObject(("o" + std::to_string(i)).c_str(), body.data(), int32_t(body.size()),
                                KL::STRING, ""));
        moves += p.Header.catalogOffset != offset ? 1 : 0;
    }
    // Until the package has many records every add moves the catalogue; after that only a few do.
    EXPECT_LT(moves, 256 + 40);
    std::vector<std::pair<std::string, std::string>> expected;
    for (int i = 0; i < n; ++i)
        expected.emplace_back("o" + std::to_string(i), Body(i, 0));
    EXPECT_EQ(Checked(p), expected);

    // A packed update: the object moves to the end, its old record stays deleted for now.
    const std::string packed(3000, 'p');
    ASSERT_TRUE(p.UpdateObject("o7", packed.data(), int32_t(packed.size()), -1, "zlib_best"));
    EXPECT_EQ(p.Count(), n + 1);
    EXPECT_EQ(p.GetNumObjectByName("o7"), n);
    EXPECT_TRUE(p.GetObjectRecByNum(7)->IsDeleted());
    expected.erase(expected.begin() + 7);
    expected.emplace_back("o7", packed);
    EXPECT_EQ(Checked(p), expected);

    // Growing updates of half the objects: once the deleted records are as many as the live ones the
    // package is compacted, keeping the order of the live records.
    for (int i = 0; i < n; i += 2) {
        const std::string body = Body(i, 1) + std::string(100, '+');
        ASSERT_TRUE(
            p.UpdateObject(("o" + std::to_string(i)).c_str(), body.data(), int32_t(body.size()), -1, ""));
        const auto it = std::find_if(expected.begin(), expected.end(),
                                     [&](const auto& e) { return e.first == "o" + std::to_string(i); });
        ASSERT_NE(it, expected.end());
        expected.erase(it);
        expected.emplace_back("o" + std::to_string(i), body);
    }
    EXPECT_LT(p.Count(), 2 * n);
    EXPECT_EQ(Checked(p), expected);
    for (const auto& [name, body] : expected) {
        std::string read(body.size() + 1, '\0');
        ASSERT_TRUE(p.GetObjectA(name.c_str(), read.data(), int32_t(read.size()), nullptr)) << name;
        read.pop_back();
        EXPECT_EQ(read, body) << name;
    }
    // Reopened, the package reads the same.
    ASSERT_TRUE(p.Open("mem", nullptr, 100000, true));
    EXPECT_EQ(Checked(p), expected);
    const std::string last = Body(1, 0);
    ASSERT_TRUE(p.AddObject("after", last.data(), int32_t(last.size()), KL::STRING, ""));
    expected.emplace_back("after", last);
    EXPECT_EQ(Checked(p), expected);
}

} // namespace
