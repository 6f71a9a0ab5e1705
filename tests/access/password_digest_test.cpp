#include "access/password_digest.h"

#include <gtest/gtest.h>

namespace tvx {
namespace {

struct DigestCase {
    const char16_t* password;
    const char* digest;
};

// Published MD5 values (RFC 1321's test suite), and one text whose degree sign must hash as the
// single Windows-1252 byte 0xB0, not as its two UTF-8 bytes.
TEST(PasswordDigestTest, IsTheMd5OfTheWindows1252BytesInUpperCaseHex) {
    const DigestCase cases[] = {
        {u"", "D41D8CD98F00B204E9800998ECF8427E"},
        {u"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {u"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {u"25\u00B0C", "51C32444193D04C2F63341CF1F982444"},
        // Nothing trimmed: the blanks are part of the password.
        {u" abc ", "01C9A8945ABEAD949B46C77CF3245B8A"},
    };
    for (const DigestCase& c : cases) {
        const QString password = QString::fromUtf16(c.password);
        EXPECT_EQ(PasswordDigest(password), QString::fromLatin1(c.digest))
            << password.toStdString();
    }
}

TEST(PasswordDigestTest, OnlyThirtyTwoUpperCaseHexDigitsAreADigest) {
    EXPECT_TRUE(IsDigestText("D41D8CD98F00B204E9800998ECF8427E"));
    const char* notDigests[] = {
        "",
        "d41d8cd98f00b204e9800998ecf8427e",   // lower case: never written by the program
        "D41D8CD98F00B204E9800998ECF8427",    // 31 digits
        "D41D8CD98F00B204E9800998ECF8427E0",  // 33 digits
        "G41D8CD98F00B204E9800998ECF8427E",
        "D41D8CD98F00B204 9800998ECF8427E",
    };
    for (const char* text : notDigests) EXPECT_FALSE(IsDigestText(text)) << text;
}

}  // namespace
}  // namespace tvx
