#include "TranslationErrorPrinter.h"
#include "core/InMemorySettingsStore.h"
#include "engine/ProviderConfigurationStore.h"
#include "engine/TranslationLanguage.h"
#include "engine/TranslationMode.h"

#include <gtest/gtest.h>

using namespace qw;

using namespace Qt::StringLiterals;

// Raw values are what the settings file and the prompt hold: only the exact spelling parses,
// every value round-trips and keeps its own script. Targets are offered in declared order,
// never auto-detect.
TEST(TranslationLanguageTest, ParsesOnlyExactRawValuesInTheirOwnScripts)
{
    for (TranslationLanguage language : allTranslationLanguages())
        EXPECT_EQ(translationLanguageFromRawValue(rawValue(language)), language);
    for (const char* wrong : {"english", "Auto-Detect"})
        EXPECT_EQ(translationLanguageFromRawValue(QString::fromUtf8(wrong)), std::nullopt) << wrong;
    EXPECT_EQ(translationLanguageFromRawValue(u"auto-detect"_s), TranslationLanguage::automatic);
    EXPECT_EQ(translationLanguageFromRawValue(u"Simplified Chinese"_s), TranslationLanguage::chinese);
    EXPECT_EQ(rawValue(TranslationLanguage::japanese), u"日本語"_s);

    const auto targets = translationTargets();
    EXPECT_FALSE(targets.contains(TranslationLanguage::automatic));
    EXPECT_EQ(targets.first(), TranslationLanguage::chinese);
    EXPECT_TRUE(isValidLanguagePair(TranslationLanguage::automatic, TranslationLanguage::english));
    EXPECT_FALSE(isValidLanguagePair(TranslationLanguage::english, TranslationLanguage::english));
    EXPECT_FALSE(isValidLanguagePair(TranslationLanguage::chinese, TranslationLanguage::automatic));

    EXPECT_EQ(translationModeFromRawValue(u"automatic"_s), TranslationMode::automatic);
    EXPECT_EQ(translationModeFromRawValue(u"selection"_s), TranslationMode::selection);
    EXPECT_EQ(translationModeFromRawValue(u"auto-detect"_s), std::nullopt);
}

TEST(TranslationProviderTest, KimiNeedsAModelBeforeItValidates)
{
    EXPECT_EQ(translationProviderFromRawValue(u"deepseek"_s), TranslationProvider::deepSeek);
    EXPECT_EQ(translationProviderFromRawValue(u"DeepSeek"_s), std::nullopt);
    EXPECT_TRUE(ProviderConfiguration::defaults(TranslationProvider::openAI).validatedEndpoint().isOk());
    EXPECT_EQ(ProviderConfiguration::defaults(TranslationProvider::kimi).validatedEndpoint().error(),
              TranslationError::missingModel());
}

constexpr auto kOpenAI = TranslationProvider::openAI;
constexpr auto kCustom = TranslationProvider::custom;

// Endpoint validation: each row is a configuration a user (or a tampered settings file) could
// produce, with the URL we would post to or the error.
TEST(EndpointValidationTest, Validates)
{
    constexpr auto kMissingModel = TranslationError::Kind::missingModel;
    const struct {
        const char* name;
        TranslationProvider provider;
        const char* baseURL;
        const char* model;
        const char* expected; // empty when an error is expected
        TranslationError::Kind error = TranslationError::Kind::invalidEndpoint;
    } rows[] = {
        {"capitalSchemeAndTrailingSlash", kOpenAI, "HTTPS://api.openai.com/v1/", "gpt-4.1-mini",
         "https://api.openai.com/v1/chat/completions"},
        {"surroundingWhitespace", kOpenAI, "  https://api.openai.com/v1\n", " gpt-4.1 ",
         "https://api.openai.com/v1/chat/completions"},
        {"completeWithSlashes", kCustom, "https://llm.example.org/chat/completions///", "m",
         "https://llm.example.org/chat/completions"},
        {"deepSeekWithoutPath", TranslationProvider::deepSeek, "https://api.deepseek.com", "deepseek-flash",
         "https://api.deepseek.com/chat/completions"},
        {"customAnyHost", kCustom, "https://gateway.internal.example/v1", "llama",
         "https://gateway.internal.example/v1/chat/completions"},
        {"plainHttp", kCustom, "http://llm.example.org/v1", "m", ""},
        {"explicitPort", kOpenAI, "https://api.openai.com:443/v1", "m", ""},
        {"query", kCustom, "https://llm.example.org/v1?key=1", "m", ""},
        {"userInfo", kCustom, "https://user:pass@llm.example.org/v1", "m", ""},
        {"bareAt", kCustom, "https://@llm.example.org/v1", "m", ""},
        {"lookalikeHost", kOpenAI, "https://api.openai.com.evil.example/v1", "m", ""},
        {"noHost", kCustom, "https:///v1", "m", ""},
        {"emptyURL", kCustom, "", "m", ""},
        {"blankModelBeatsBadURL", kCustom, "http://x:1?y", "  ", "", kMissingModel},
    };
    for (const auto& row : rows) {
        const ProviderConfiguration configuration{row.provider, QString::fromUtf8(row.baseURL),
                                                  QString::fromUtf8(row.model)};
        const auto endpoint = configuration.validatedEndpoint();
        if (*row.expected) {
            ASSERT_TRUE(endpoint.isOk()) << row.name;
            EXPECT_EQ(endpoint.value().toString(), QString::fromUtf8(row.expected)) << row.name;
        } else {
            ASSERT_FALSE(endpoint.isOk()) << row.name;
            EXPECT_EQ(endpoint.error().kind(), row.error) << row.name;
        }
    }
}

TEST(ConsentEndpointTest, BindsToTheNormalizedEndpoint)
{
    EXPECT_EQ(ProviderConfiguration::defaults(TranslationProvider::openAI).consentEndpoint(),
              u"https://api.openai.com/v1/chat/completions"_s);
    EXPECT_EQ(ProviderConfiguration::defaults(TranslationProvider::kimi).consentEndpoint(), std::nullopt);
    const ProviderConfiguration upper{kCustom, u"https://LLM.Example.ORG/v1"_s, u"m"_s};
    const ProviderConfiguration lower{kCustom, u"https://llm.example.org/v1"_s, u"m"_s};
    ASSERT_TRUE(upper.consentEndpoint().has_value());
    EXPECT_EQ(upper.consentEndpoint(), lower.consentEndpoint());
    // The path is part of the endpoint: a consent for one path does not cover another.
    const ProviderConfiguration otherPath{kCustom, u"https://llm.example.org/v2"_s, u"m"_s};
    EXPECT_NE(otherPath.consentEndpoint(), lower.consentEndpoint());
}

// Nothing stored gives the defaults; stored entries replace them one by one (the last of a
// provider wins); one bad entry discards all; saving keeps the declared provider order.
TEST(ProviderConfigurationStoreTest, DecodesEncodesAndFallsBackToDefaults)
{
    const auto defaults = ProviderConfigurationStore::defaults();
    ASSERT_EQ(defaults.size(), 4u);
    EXPECT_EQ(defaults.at(kOpenAI),
              (ProviderConfiguration{kOpenAI, u"https://api.openai.com/v1"_s, u"gpt-4.1-mini"_s}));

    const auto stored = *ProviderConfigurationStore::decode(
        R"([{"provider":"kimi","baseURL":"https://api.moonshot.cn/v1","model":"moonshot-v1-8k","extra":1},)"
        R"({"provider":"kimi","baseURL":"https://api.moonshot.cn/v1","model":"moonshot-v1-32k"}])");
    EXPECT_EQ(stored.at(TranslationProvider::kimi).model, u"moonshot-v1-32k"_s);
    EXPECT_EQ(stored.at(kOpenAI), defaults.at(kOpenAI));
    for (const char* bad : {R"([{"provider":"kimi","baseURL":"https://api.moonshot.cn/v1","model":"k"},)"
                            R"({"provider":"gemini","baseURL":"","model":""}])",
                            R"([{"provider":"kimi","baseURL":"https://api.moonshot.cn/v1"}])",
                            R"({"provider":"kimi"})", "[{", "null"})
        EXPECT_FALSE(ProviderConfigurationStore::decode(bad).has_value()) << bad;

    ProviderConfigurations configurations;
    configurations[kCustom] = {kCustom, u"https://llm.example.org/v1"_s, u"llama"_s};
    configurations[kOpenAI] = {kOpenAI, u"https://api.openai.com/v1"_s, u"gpt-4.1"_s};
    const QByteArray saved = ProviderConfigurationStore::encode(configurations);
    EXPECT_EQ(saved,
              QByteArray(R"([{"provider":"openai","baseURL":"https://api.openai.com/v1","model":"gpt-4.1"},)"
                         R"({"provider":"custom","baseURL":"https://llm.example.org/v1","model":"llama"}])"));
    const auto loaded = *ProviderConfigurationStore::decode(saved);
    EXPECT_EQ(loaded.at(kCustom), configurations[kCustom]);
    EXPECT_EQ(loaded.at(kOpenAI), configurations[kOpenAI]);
}
