#include "policy/TextPolicy.h"

#include "policy/TextFingerprint.h"

#include <gtest/gtest.h>

namespace qw {
namespace {

QString repeated(const QString& unit, int count)
{
    return unit.repeated(count);
}

TEST(TextPolicyTest, RefusesBlankTexts)
{
    EXPECT_FALSE(TextPolicy::isAllowed(QString()));
    EXPECT_FALSE(TextPolicy::isAllowed(QStringLiteral("   ")));
    EXPECT_FALSE(TextPolicy::isAllowed(QStringLiteral("\n\r\n\n")));
    // Ideographic space, no-break space and the line/paragraph separators are blank too.
    EXPECT_FALSE(TextPolicy::isAllowed(QStringLiteral(u"\u3000\u00A0\u2028\u2029\t")));
    EXPECT_TRUE(TextPolicy::isAllowed(QStringLiteral("  a  ")));
}

TEST(TextPolicyTest, LengthLimitCountsUserPerceivedCharactersBeforeTrimming)
{
    const QString limit = repeated(QStringLiteral("a"), 1800);
    EXPECT_TRUE(TextPolicy::isAllowed(limit));
    EXPECT_FALSE(TextPolicy::isAllowed(limit + u'a'));
    EXPECT_FALSE(TextPolicy::isAllowed(limit + QStringLiteral("          ")));

    // A family emoji is seven code points and eleven UTF-16 units but one character.
    const QString family = QStringLiteral(u"👨‍👩‍👧‍👦");
    ASSERT_EQ(TextPolicy::characterCount(family), 1);
    EXPECT_TRUE(TextPolicy::isAllowed(repeated(family, 1800)));
    EXPECT_FALSE(TextPolicy::isAllowed(repeated(family, 1801)));

    const QString accented = QStringLiteral(u"e\u0301"); // e + combining acute accent
    EXPECT_TRUE(TextPolicy::isAllowed(repeated(accented, 1800)));
    EXPECT_FALSE(TextPolicy::isAllowed(repeated(accented, 1801)));
    EXPECT_EQ(TextPolicy::characterCount(QStringLiteral(u"🇨🇳🇺🇸")), 2);
}

struct SecretCase {
    const char* name;
    const char16_t* text;
    bool allowed;
};

class TextPolicySecretsTest : public testing::TestWithParam<SecretCase> {};

TEST_P(TextPolicySecretsTest, Decides)
{
    EXPECT_EQ(TextPolicy::isAllowed(QString::fromUtf16(GetParam().text)), GetParam().allowed);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, TextPolicySecretsTest,
    testing::Values(SecretCase{"OpenAiKeyWithTwelveLetters", u"my key is sk-abcdefghijkl thanks", false},
                    SecretCase{"OpenAiPrefixWithElevenLetters", u"my key is sk-abcdefghijk thanks", true},
                    SecretCase{"UpperCasePrefixIsNotAToken", u"SK-ABCDEFGHIJKLMNOP", true},
                    SecretCase{"GitHubTokenWithHyphensAndUnderscores", u"ghp_ab-cd_ef-gh_ij", false},
                    SecretCase{"GitHubFineGrainedToken", u"github_pat_11ABCDEFG0123", false},
                    SecretCase{"AwsAccessKeyInsideAWord", u"idAKIAIOSFODNN7EXAMPLE", false},
                    SecretCase{"AwsPrefixInLowerCase", u"akiaiosfodnn7example", true},
                    SecretCase{"PasswordAssignmentInCapitals", u"PASSWORD = abc123def456", false},
                    SecretCase{"PasswordWithElevenCharacters", u"password=abc123def45", true},
                    SecretCase{"ApiKeyWithHyphen", u"api-key: 0123456789ab", false},
                    SecretCase{"ApiKeyWrittenTogether", u"ApiKey=0123456789ab", false},
                    SecretCase{"ApiKeyWithBlankBetweenWords", u"api key: 0123456789ab", true},
                    SecretCase{"TokenWithQuotedValue", u"token: \"abcdefghijkl\"", false},
                    SecretCase{"TokenWithSingleQuotedValue", u"token='abcdefghijkl'", false},
                    SecretCase{"TokenWithBlankSeparatedGroups", u"token: abc def ghi jkl", true},
                    SecretCase{"SecretAfterIdeographicSpace", u"secret:\u3000abcdefghijkl", false},
                    SecretCase{"ValueEndsAtIdeographicSpace", u"secret: abcdef\u3000ghijkl", true},
                    SecretCase{"ValueEndsAtQuote", u"secret: abcdef\"ghijkl", true},
                    SecretCase{"AssignmentWithoutSeparator", u"secret abcdefghijkl", true},
                    SecretCase{"PemPrivateKeyWithoutAlgorithm", u"-----BEGIN PRIVATE KEY-----\nMIIE", false},
                    SecretCase{"PemOpenSshPrivateKey", u"x\n-----BEGIN OPENSSH PRIVATE KEY-----", false},
                    SecretCase{"PemRsaPrivateKey", u"-----BEGIN RSA PRIVATE KEY-----", false},
                    SecretCase{"PemPublicKey", u"-----BEGIN PUBLIC KEY-----\nMIIB", true},
                    SecretCase{"PemHeaderInLowerCase", u"-----begin private key-----", true},
                    SecretCase{"OrdinarySentence", u"今天的会议改到下午三点，请准时参加。", true},
                    // An unpaired surrogate must not blind the patterns to the token before it.
                    SecretCase{"TokenBeforeBrokenCharacter", u"sk-abcdefghijklmnop\xD800", false},
                    SecretCase{"BrokenCharacterInsideOrdinaryText", u"a\xDC00 b", true}),
    [](const testing::TestParamInfo<SecretCase>& info) { return info.param.name; });

TEST(TextFingerprintTest, IsLowerCaseHexSha256OfUtf8)
{
    EXPECT_EQ(TextFingerprint::of(QString()),
              QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_EQ(TextFingerprint::of(QStringLiteral("abc")),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    // UTF-8, not UTF-16 or Latin-1: "é" is the two bytes c3 a9.
    EXPECT_EQ(TextFingerprint::of(QStringLiteral(u"é")),
              QStringLiteral("4a99557e4033c3539de2eb65472017cad5f9557f7a0625a09f1c3f6e2ba69c4c"));
    EXPECT_NE(TextFingerprint::of(QStringLiteral("hello")), TextFingerprint::of(QStringLiteral("hello ")));
    EXPECT_EQ(TextFingerprint::of(QStringLiteral(u"你好，世界")).size(), 64);
}

} // namespace
} // namespace qw
