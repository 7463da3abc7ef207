// Byte counts as the download view shows them and upload progress in kibibytes, for controllers
// and for the remote devices whose upload fills the second half of the bar.

#include "util/TransferProgress.h"

#include <gtest/gtest.h>

TEST(TransferTexts, ByteSizesPickTheirUnitAndShowHundredthsOnlyWhenThereAreAny)
{
    const struct {
        uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},
        {1023, "1023 bytes"},
        {1024, "1KB"},
        {1536, "1KB"}, // kilobytes are always whole
        {1048575, "1023KB"},
        {1048576, "1MB"},
        {1572864, "1.50MB"},
        {1048576 + 10486, "1.01MB"},
        {1073741823, "1023.99MB"},
        {3221225472ull, "3GB"},
        {UINT64_MAX, "17179869183GB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(byteSizeText(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

TEST(TransferTexts, UploadProgressOfControllersAndOfLaterPhaseDevices)
{
    const NodeKey controller = NodeKey::controller(1, QStringLiteral("1"));
    using P = std::pair<int64_t, int64_t>;
    for (quint8 model : {quint8(109), quint8(110), quint8(114)}) {
        const NodeKey device = NodeKey::controller(model, QStringLiteral("2"));
        EXPECT_EQ(uploadProgressKiB(0, 10240, device, true), P(0, 20)) << int(model);
        EXPECT_EQ(uploadProgressKiB(5120, 10240, device, false), P(15, 20)) << int(model);
        EXPECT_EQ(uploadProgressKiB(10240, 10240, device, false), P(20, 20)) << int(model);
        // Only the opening report of an upload that has sent nothing starts at zero.
        EXPECT_EQ(uploadProgressKiB(1024, 10240, device, true), P(11, 20)) << int(model);
    }
    EXPECT_EQ(uploadProgressKiB(0, 10240, controller, true), P(0, 10));
    EXPECT_EQ(uploadProgressKiB(5120, 10240, controller, false), P(5, 10));
    EXPECT_EQ(uploadProgressKiB(10240, 10240, controller, false), P(10, 10));
    EXPECT_EQ(uploadProgressKiB(1023, 2047, controller, false), P(0, 1)) << "divisions round down";
}
