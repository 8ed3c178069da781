#include "policy/TextPolicy.h"

#include "policy/MatchingText.h"
#include "policy/TextFingerprint.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace qw {
namespace {

// Blank, too long and too large texts, each with the reason the user is shown. Lengths count
// user-perceived characters before trimming; the size bound stops texts that pile combining
// marks on every character.
TEST(TextPolicyTest, VerdictGivesTheReasonWhateverTheCharacters)
{
    const QString family =
        QStringLiteral(u"👨‍👩‍👧‍👦"); // seven code points, eleven units, one character
    const QString heavy = QStringLiteral("a") + QStringLiteral(u"\u0301").repeated(100);
    ASSERT_EQ(TextPolicy::characterCount(family), 1);
    ASSERT_EQ(TextPolicy::characterCount(heavy), 1);
    EXPECT_EQ(TextPolicy::characterCount(QStringLiteral(u"🇨🇳🇺🇸")), 2);
    const QString limit = QStringLiteral("a").repeated(1800);
    const struct {
        const char* name;
        QString text;
        TextVerdict verdict;
    } rows[] = {
        {"empty", QString(), TextVerdict::blank},
        // Ideographic space, no-break space and the line/paragraph separators are blank too.
        {"unicode blanks", QStringLiteral(u"\u3000\u00A0\u2028\u2029\t"), TextVerdict::blank},
        {"padded letter", QStringLiteral("  a  "), TextVerdict::allowed},
        {"at the limit", limit, TextVerdict::allowed},
        {"one over", limit + u'a', TextVerdict::tooLong},
        {"over before trimming", limit + QStringLiteral("          "), TextVerdict::tooLong},
        {"families at the limit", family.repeated(1800), TextVerdict::allowed},
        {"one family over", family.repeated(1801), TextVerdict::tooLong},
        {"1800 characters of 360 kB", heavy.repeated(1800), TextVerdict::tooLarge},
        {"too large at the unit bound", QStringLiteral("a\u0301").repeated(TextPolicy::maximumCodeUnits),
         TextVerdict::tooLarge},
        // Shortening is not all it takes when the text also holds a secret.
        {"long with a secret", QStringLiteral("token=abcdefghijklmnop ") + limit + u'a',
         TextVerdict::looksLikeSecret},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(TextPolicy::verdict(row.text), row.verdict) << row.name;
        EXPECT_EQ(TextPolicy::isAllowed(row.text), row.verdict == TextVerdict::allowed) << row.name;
    }
}

// Secrets as people paste them, one per pattern and per way of writing it down: configuration
// files, JSON, shell lines, chat messages typed on a Chinese input method, tokens of the
// well-known services, and the tricks that hide a keyword (invisible characters, full-width
// letters, a line break). Each is refused with the reason, by both the quick check and the
// verdict.
TEST(TextPolicyTest, RefusesSecretsHoweverTheyAreWritten)
{
    const char16_t* const secrets[] = {
        // At the patterns' edges.
        u"my key is sk-abcdefghijkl thanks",
        u"ghp_ab-cd_ef-gh_ij",
        u"github_pat_11ABCDEFG0123",
        u"idAKIAIOSFODNN7EXAMPLE",
        u"password=abc123",
        u"api-key: 0123456789ab",
        u"api key: 0123456789ab",
        u"token: \"abcdefghijkl\"",
        u"secret:\u3000abcdefghijkl",
        u"-----BEGIN PRIVATE KEY-----\nMIIE",
        // An unpaired surrogate must not blind the patterns to the token before it.
        u"sk-abcdefghijklmnop\xD800",
        // Assignments the first patterns do not see.
        u"{\"password\": \"Tr0ub4dor&3xyzzy\"}",
        u"'password' => 'Tr0ub4dor&3'",
        u"token：“abcdefghijklmnop”",
        u"密码：Tr0ub4dor&3",
        u"API 密钥：a1b2c3d4e5f6a7b8c9d0",
        u"aws_secret_access_key = wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY",
        u"secret access key: wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY",
        u"pwd=Sup3rS3cret!",
        // Stated in a sentence.
        u"我的密码是 Tr0ub4dor&3",
        u"my password is hunter2",
        u"The API key is 3f9a7c2e1b8d4f6a0c5e, keep it safe.",
        // Tokens of well-known services.
        u"SK-ABCDEFGHIJKLMNOP",
        u"sk_live_51H8xYzAbCdEfGhIjKlMn",
        u"AIzaSyA1b2C3d4E5f6G7h8I9j0K1l2M3n4O5p6Q",
        u"xoxb-123456789012-1234567890123-AbCdEfGhIjKlMnOpQrStUvWx",
        u"gho_16C7e42F292c6912E7710c838347Ae178B4a",
        u"glpat-Ab3dE5fG7hI9jK1lM3nO",
        u"ASIAY34FZKBOKMUTVV7A",
        u"AGE-SECRET-KEY-1QQPQZTHY0TTEHKRJW5ZW9W2VPS0YVD4ZYLJ3NTQ2MF4SDM3YN70QKXHUF9",
        u"eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0."
        u"SflKxwRJSMeKKF2QT4fwpMeJf36POk6yJV_adQssw5c",
        u"Authorization: Bearer abcdef0123456789",
        u"\"Authorization\": \"Basic dXNlcjpwYXNzd29yZA==\"",
        u"curl -H 'bearer 0a1b2c3d4e5f6a7b8c9d'",
        u"https://alice:s3cr3t@example.com/repo.git",
        u"redis://:hunter2@cache:6379",
        // Private keys of the other kinds (SSH2's four dashes, PuTTY's key files).
        u"---- BEGIN SSH2 ENCRYPTED PRIVATE KEY ----",
        u"PuTTY-User-Key-File-3: ssh-ed25519",
        // Hidden keywords and tokens.
        u"pass\u200Bword: Tr0ub4dor&3xyzzy",
        u"pass\nword: Tr0ub4dor&3xyzzy",
        u"sk-proj-abc\r\ndefghijklmnop",
        u"see\nglpat-Ab3dE5fG7hI9jK1lM3nO",
        u"ｐａｓｓｗｏｒｄ：Ｔｒ０ｕｂ４ｄｏｒ＆３",
    };
    QStringList sent;
    for (const char16_t* secret : secrets) {
        const QString text = QString::fromUtf16(secret);
        if (TextPolicy::isAllowed(text) || TextPolicy::verdict(text) != TextVerdict::looksLikeSecret)
            sent.append(text);
    }
    EXPECT_TRUE(sent.isEmpty()) << "would be sent:\n" << sent.join(u'\n').toStdString();
}

// Prose that talks about passwords, keys and tokens without giving one must still translate.
// What decides is whether a value follows the keyword.
TEST(TextPolicyTest, AllowsOrdinaryProseAboutSecrets)
{
    const char16_t* const prose[] = {
        // Just short of the patterns.
        u"my key is sk-abcdefghijk thanks",
        u"TASK-MANAGEMENT-SYSTEM",
        u"akiaiosfodnn7example",
        u"password=abcdefghijk",
        u"password=abc12",
        u"token: abc def ghi jkl",
        u"secret: abcdef\u3000ghijkl",
        u"secret: abcdef\"ghijkl",
        u"secret abcdefghijkl",
        u"-----BEGIN PUBLIC KEY-----\nMIIB",
        u"a\xDC00 b",
        u"忘记密码了怎么办？",
        u"密码至少需要 8 个字符，并且包含数字和字母。",
        u"设置密码：至少 8 位",
        u"密码是 6 位数字，请不要告诉别人。",
        u"API 密钥存放在系统密钥环中，不会写入配置文件。",
        u"在终端运行 pwd 查看当前目录。",
        u"token 数量：4096",
        u"The API key is stored in the keyring.",
        u"Set password: at least 8 characters",
        u"The password is case-sensitive.",
        u"Access tokens expire after 3600 seconds.",
        u"{\"max_token_count\": 128000, \"model\": \"gpt-4o\"}",
        u"{\"password\": \"\"}",
        u"The bearer of this letter, Mr. Li, is a friend of ours.",
        u"Visit https://example.com:8443/login?user=alice for details.",
        u"Write to alice@example.com or https://bob@example.com/wiki.",
        u"SK-II 神仙水是一款护肤品。",
        u"Ghost protocol: gho_away is not a token.",
        u"Meeting at 2024-03-14T10:00:00Z, room 3.\nBring the keys.\nPassword reset\nis done.",
        u"Password: required\nEmail: optional\nToken: none\nsecret-santa",
        u"* passwd.c: log_gpasswd_failure_system: new function.",
    };
    QStringList refused;
    for (const char16_t* sentence : prose) {
        const QString text = QString::fromUtf16(sentence);
        if (!TextPolicy::isAllowed(text) || TextPolicy::verdict(text) != TextVerdict::allowed)
            refused.append(text);
    }
    EXPECT_TRUE(refused.isEmpty()) << "refused:\n" << refused.join(u'\n').toStdString();
}

// Normalization runs a piece at a time; where it cuts must not change the result. Every piece
// boundary of this text falls next to something that composes or reorders.
TEST(MatchingTextTest, NormalizesLikeNfkcOfTheWholeText)
{
    const QString unit =
        QStringLiteral(u"ｶﾞ\u1100\u1161\u11A8 e\u0316\u0301 ﬁ…Ａ\u0301 ①㌀ \u0DD9\u0DCF 가\u11A8 ");
    for (int repeat : {1, 7, 40}) {
        const QString text = unit.repeated(repeat);
        EXPECT_EQ(MatchingText::normalized(text).toStdString(),
                  text.normalized(QString::NormalizationForm_KC).toStdString())
            << repeat;
    }
    EXPECT_EQ(MatchingText::normalized(QStringLiteral(u"pa\u200Bss\u00ADwo\u202Erd\uFE0F\U000E0041")),
              QStringLiteral("password"));
    const MatchingText::JoinedLines joined =
        MatchingText::withWrappedLinesJoined(QStringLiteral("to\r\nken a\n\nb c \nd e\nf"));
    EXPECT_EQ(joined.text, QStringLiteral("token a\n\nb c \nd ef"));
    EXPECT_EQ(joined.joints, QList<qsizetype>({2, 17}));
}

TEST(TextFingerprintTest, IsLowerCaseHexSha256OfUtf8)
{
    EXPECT_EQ(TextFingerprint::of(QStringLiteral("abc")),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    // UTF-8, not UTF-16 or Latin-1: "é" is the two bytes c3 a9.
    EXPECT_EQ(TextFingerprint::of(QStringLiteral(u"é")),
              QStringLiteral("4a99557e4033c3539de2eb65472017cad5f9557f7a0625a09f1c3f6e2ba69c4c"));
}

} // namespace
} // namespace qw
