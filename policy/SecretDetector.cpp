#include "policy/SecretDetector.h"

#include "policy/MatchingText.h"

#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace qw::SecretDetector {

namespace {

// One expression that matches where any of the patterns matches. Each one is bracketed, so
// its own options stay its own. One pass over the text costs less than one per pattern.
QString anyOf(const QStringList& patterns)
{
    return QStringLiteral("(?:") + patterns.join(QStringLiteral(")|(?:")) + u')';
}

// The three plain patterns (a token prefix, a PEM header, an assignment), read on the text
// exactly as it came and kept exactly as they were written. "\s" is spelled out as
// [\t\n\f\r\p{Z}], the white space of the ICU syntax they were written for: PCRE's own "\s"
// is ASCII-only and would let a value separated by, say, an ideographic space slip through
// differently.
const QString& tokenPrefixPattern()
{
    static const QString pattern = QStringLiteral(R"re((?:sk-|ghp_|github_pat_|AKIA)[A-Za-z0-9_\-]{12,})re");
    return pattern;
}

const QString& privateKeyHeaderPattern()
{
    static const QString pattern = QStringLiteral(R"re(-----BEGIN (?:RSA |EC |OPENSSH )?PRIVATE KEY-----)re");
    return pattern;
}

QStringList literalPatternSources()
{
    return {
        tokenPrefixPattern(),
        privateKeyHeaderPattern(),
        QStringLiteral(
            R"re((?i)(?:api[_-]?key|password|secret|token)[\t\n\f\r\p{Z}]*[:=][\t\n\f\r\p{Z}]*["']?[^\t\n\f\r\p{Z}"']{12,})re"),
    };
}

// Read on the normalized text (see MatchingText): tokens whose form gives them away, in
// their own case.
QStringList casedPatternSources()
{
    return {anyOf({
        tokenPrefixPattern(),
        privateKeyHeaderPattern(),
        QStringLiteral(R"((?:sk|rk)_(?:live|test)_[A-Za-z0-9]{10})"),
        QStringLiteral(R"(AIza[0-9A-Za-z_\-]{30})"),
        QStringLiteral(R"(xox[abposr]-[0-9A-Za-z\-]{10})"),
        QStringLiteral(R"((?<![A-Za-z0-9])gh[opsur]_[A-Za-z0-9]{16})"),
        QStringLiteral(R"(glpat-[0-9A-Za-z_\-]{16})"),
        QStringLiteral(R"((?<![A-Z0-9])(?:AKIA|ASIA)[A-Z0-9]{16}(?![A-Z0-9]))"),
        QStringLiteral(R"(AGE-SECRET-KEY-1[0-9A-Z]{20})"),
        // A JSON web token: base64url header, payload and (possibly empty) signature. It starts
        // a word, so that "eyJeyJeyJ…" is read once rather than once from each "eyJ".
        QStringLiteral(R"((?<![A-Za-z0-9_\-])eyJ[A-Za-z0-9_\-]{10,}\.[A-Za-z0-9_\-]{10,}\.)"),
    })};
}

// Read on the normalized text lower-cased in ASCII, for what is a secret in any case. They
// are written in lower case rather than with "(?i)": in UTF mode a caseless "s" or "k" also
// matches "ſ" and the Kelvin sign, so the engine would try every Chinese character as a
// start. For the same reason Chinese and English keywords are searched apart: a set of first
// characters that mixes them is tried at every position.
//
// Values are runs of printable ASCII: that is how a secret is typed, even on a Chinese input
// method once the full-width forms are folded, and it keeps Chinese prose after "密码：" or
// "token：" from ever looking like a value. A search only needs the shortest run, so runs are
// written with a fixed count ({12} finds {12,}), which also keeps every pattern linear.
QStringList lowerCasePatternSources()
{
    // White space that NFKC leaves as it is; every other blank has become U+0020.
    const QString blank = QStringLiteral(R"([ \t\n\v\f\r\x{85}\x{1680}\x{2028}\x{2029}])");
    // An open bracket expression, closed where it is used with more characters excluded.
    const QString notBlank = QStringLiteral(R"([^ \t\n\v\f\r\x{85}\x{1680}\x{2028}\x{2029})");
    // A value ends at a blank, a quote, a comma, a semicolon or an angle bracket: what ends a
    // value in prose, JSON and markup.
    const QString value = QStringLiteral(R"([!#-&(-+\--:=?-~])");
    const QString quote = QStringLiteral(R"(["'`\x{2018}\x{2019}\x{201C}\x{201D}\x{300C}-\x{300F}])");
    const QString separator = QStringLiteral(R"((?:=>|:=|[:=]))");
    const QString token = QStringLiteral(R"([a-z0-9._~+/\-])");

    // Passwords are short and often all digits: after "password:" a run of six with a digit in
    // it is one, and so is any run of twelve. Paths ("pwd=/home/…") are not. In a sentence a
    // value needs its digit ("The password is case-sensitive." states no password), and a key
    // its twelve characters besides.
    const QString withDigit = QStringLiteral(R"((?=%1{0,63}[0-9]))").arg(value);
    const QString assignedPassword = QStringLiteral(R"((?![/~])(?:%2%1{6}|%1{12}))").arg(value, withDigit);
    const QString statedPassword = QStringLiteral(R"((?![/~])%2%1{6})").arg(value, withDigit);
    const QString assignedKey = QStringLiteral(R"(%1{12})").arg(value);
    const QString statedKey = QStringLiteral(R"(%2%1{12})").arg(value, withDigit);
    // What may follow the keyword inside one name: "_access_key", "-key", "accesskey" (camel
    // case once lowered), " key" and " access key" after "secret". Not ".c" or ".8.xml": a
    // file named "passwd.c:" heads a change log entry. A few parts at most, and possessive:
    // "tokentokentoken…" must not make each "token" read all the others.
    const QString nameRest =
        QStringLiteral(
            R"((?:[_\-][a-z0-9]{1,32}+|access|key|token|secret|hash){0,4}+(?:%1+(?:access%1+)?key)?)")
            .arg(blank);
    // "password: …", "\"password\": \"…\"", "password => '…'", "密码＝…".
    const QString assigned = QStringLiteral(R"(%1?%2*%3%2*%1?)").arg(quote, blank, separator);
    // "my password is …", "密码是…", "密码为：…".
    const QString stated =
        QStringLiteral(R"((?:%1+(?:is|was)%1+|%1*(?:是|为|為)%1*:?%1*)%2?)").arg(blank, quote);
    // The value is looked ahead at, not taken in: a match ends where the value begins (see
    // matchesAcrossJoint).
    const auto givenPassword = [&](const QString& keyword) {
        return QStringLiteral(R"(%1%2(?:%3(?=%4)|%5(?=%6)))")
            .arg(keyword, nameRest, assigned, assignedPassword, stated, statedPassword);
    };
    const auto givenKey = [&](const QString& keyword) {
        return QStringLiteral(R"(%1%2(?:%3(?=%4)|%5(?=%6)))")
            .arg(keyword, nameRest, assigned, assignedKey, stated, statedKey);
    };

    return {
        anyOf({
            QStringLiteral(R"((?<![a-z0-9])sk-[a-z0-9_\-]{12})"),
            QStringLiteral(R"(authorization["'\]]?%1*[:=]%1*%2?(?:bearer|basic|token|digest)%1+%3{8})")
                .arg(blank, quote, token),
            QStringLiteral(R"((?<![a-z])bearer%1+(?=%2{0,63}[0-9])%2{16})").arg(blank, token),
            // A URL with a password in it: "https://user:password@host", "redis://:password@host".
            QStringLiteral(R"((?<=[a-z0-9])://%1/?#@:"'<>]*:%1/?#@"'<>]+@%1/?#@"'<>])").arg(notBlank),
            // Private keys of every kind: PEM ("RSA", "EC", "DSA", "OPENSSH", "ENCRYPTED", "PGP
            // … BLOCK", SSH2's four dashes) and PuTTY's key files.
            QStringLiteral(R"(-{4,5}%1*begin%1+(?:[a-z0-9]+%1+){0,4}private%1+key(?:%1+block)?%1*-{4,5})")
                .arg(blank),
            QStringLiteral(R"(putty-user-key-file-[0-9]+%1*:)").arg(blank),
        }),
        // Values given for a password or a key.
        givenPassword(QStringLiteral(R"((?:pass(?:word|wd|phrase|code)|(?<![a-z])pwd))")),
        givenPassword(QStringLiteral("(?:密码|口令)")),
        givenKey(QStringLiteral(
            R"((?:secret|token|credentials?|(?:api|access|private|auth|encryption|signing|master|session)[ _.\-]?key))")),
        givenKey(QStringLiteral("(?:密钥|秘钥|私钥|令牌)")),
    };
}

std::vector<QRegularExpression> compiled(const QStringList& sources)
{
    std::vector<QRegularExpression> expressions;
    expressions.reserve(sources.size());
    for (const QString& source : sources) {
        expressions.emplace_back(source);
        expressions.back().optimize();
    }
    return expressions;
}

// One compiled set per thread: callers run on the main thread and on the workers, and a
// shared QRegularExpression is only documented as reentrant, not thread-safe.
const std::vector<QRegularExpression>& literalPatterns()
{
    thread_local const std::vector<QRegularExpression> expressions = compiled(literalPatternSources());
    return expressions;
}

const std::vector<QRegularExpression>& casedPatterns()
{
    thread_local const std::vector<QRegularExpression> expressions = compiled(casedPatternSources());
    return expressions;
}

const std::vector<QRegularExpression>& lowerCasePatterns()
{
    thread_local const std::vector<QRegularExpression> expressions = compiled(lowerCasePatternSources());
    return expressions;
}

bool anyMatches(const std::vector<QRegularExpression>& patterns, const QString& subject)
{
    for (const QRegularExpression& pattern : patterns) {
        if (pattern.match(subject).hasMatch())
            return true;
    }
    return false;
}

bool readsLikeSecret(const QString& normalized)
{
    return anyMatches(casedPatterns(), normalized) ||
           anyMatches(lowerCasePatterns(), MatchingText::asciiLowerCased(normalized));
}

// Whether a pattern matches across a place where a line break was taken out. A match
// elsewhere was seen already, in the text as it stood. Keyword patterns end where their value
// begins, so only a break inside a keyword or a token counts: lines of a form ("Password:
// required⏎Email: …") are not glued into one long value.
bool matchesAcrossJoint(const std::vector<QRegularExpression>& patterns,
                        const MatchingText::JoinedLines& joined, const QString& subject)
{
    for (const QRegularExpression& pattern : patterns) {
        QRegularExpressionMatchIterator matches = pattern.globalMatch(subject);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            const auto joint =
                std::upper_bound(joined.joints.cbegin(), joined.joints.cend(), match.capturedStart());
            if (joint != joined.joints.cend() && *joint < match.capturedEnd())
                return true;
        }
    }
    return false;
}

bool readsLikeSecretAcrossJoints(const MatchingText::JoinedLines& joined)
{
    return matchesAcrossJoint(casedPatterns(), joined, joined.text) ||
           matchesAcrossJoint(lowerCasePatterns(), joined, MatchingText::asciiLowerCased(joined.text));
}

} // namespace

void prepareThisThread()
{
    literalPatterns();
    casedPatterns();
    lowerCasePatterns();
}

bool looksLikeSecret(const QString& text)
{
    // The literal reading comes first: the normalized one folds a few characters into blanks
    // (NFKC turns an acute accent "´" into a blank and a combining mark), which could end a
    // value early.
    if (anyMatches(literalPatterns(), MatchingText::withPairedSurrogates(text)))
        return true;
    const QString normalized = MatchingText::normalized(text);
    if (readsLikeSecret(normalized))
        return true;
    // Joining wrapped lines also glues a line's last word to the next line's first, which can
    // hide a token's left edge ("see\nglpat-…"): the joined reading is looked at in addition,
    // never instead.
    const MatchingText::JoinedLines joined = MatchingText::withWrappedLinesJoined(normalized);
    return !joined.joints.isEmpty() && readsLikeSecretAcrossJoints(joined);
}

} // namespace qw::SecretDetector
