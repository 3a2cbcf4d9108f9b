// Number and text forms of the knowledge files, and what the entry readers make of members.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "knowledge_file.hpp"

namespace tolvane {
namespace {

// Runs tables of literal inputs through the JSON layer and the record loader, and compares each
// result with expected text or with a second route to the same answer. Formatted doubles go back
// through strtod, scan_number is held against Reader, quoted strings are read back, and the slot
// made by parse_file is compared with the one compact_form gives. The later tests build entries
// through entry_of or Entry::make and query their accessors. The tests share no state, so they can
// run in any order.
TEST(KnowledgeJson, DoublesInShortestRoundTripForm) {
    // The rows sit on both sides of each change of notation: 1e15 is still written out as
    // 1000000000000000.0 while 1e16 takes an exponent, and 0.0001 stays positional while 1e-05
    // does not. Whole values keep their ".0", without which the scanner would class them as
    // integers.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1.0, "1.0"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {0.5, "0.5"},
        {0.95, "0.95"},
        {0.9, "0.9"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1734265804.52, "1734265804.52"},
        {1e-05, "1e-05"},
        {0.0001, "0.0001"},
        {1.5e-07, "1.5e-07"},
        {100000.0, "100000.0"},
        {123456789012345.0, "123456789012345.0"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e+16"},
        {1.2345678901234568e+17, "1.2345678901234568e+17"},
        {-2.5e-300, "-2.5e-300"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string s = json::format_double(c.value);
        EXPECT_EQ(s, c.text);
        // Comparison with == takes -0.0 and 0.0 as equal, so the sign of zero is held by the text
        // comparison alone.
        EXPECT_EQ(std::strtod(s.c_str(), nullptr), c.value);
    }
}

// One scanner serves the reader and the fast path of loading: where a number token ends, whether
// it is a whole number, and where a broken one breaks off (the reader's error column).
TEST(KnowledgeJson, NumberTokensEndWhereTheGrammarSays) {
    constexpr std::size_t NONE = std::string_view::npos;
    // A token may end before the text does: "01" gives end 1, the token "0", and leaves the second
    // digit to the caller. A broken token still reports is_float once a point or exponent was
    // seen, as "1." does. The stop of a good token is filler and is not compared.
    const struct {
        const char* text;
        std::size_t end;   // NONE: not a number
        bool is_float;
        std::size_t stop;  // where a broken token breaks off
    } cases[] = {
        {"0", 1, false, 0},       {"-0", 2, false, 0},     {"01", 1, false, 0},
        {"120,", 3, false, 0},    {"-7]", 2, false, 0},    {"0.5}", 3, true, 0},
        {"1e5", 3, true, 0},      {"1E+05 ", 5, true, 0},  {"2.5e-3", 6, true, 0},
        {"-", NONE, false, 1},    {"+1", NONE, false, 0},  {".5", NONE, false, 0},
        {"1.", NONE, true, 2},    {"1.e3", NONE, true, 2}, {"1e", NONE, true, 2},
        {"1e+", NONE, true, 3},   {"-x", NONE, false, 1},  {"", NONE, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starting from the opposite of the expected flag makes a scan that never writes it fail.
        bool is_float = !c.is_float;
        // 99 is larger than any stop in the table, so a broken token whose stop was left unwritten
        // is noticed.
        std::size_t stop = 99;
        EXPECT_EQ(json::scan_number(c.text, 0, is_float, &stop), c.end);
        EXPECT_EQ(is_float, c.is_float);
        if (c.end == NONE) {
            EXPECT_EQ(stop, c.stop);
            json::Reader reader(c.text);
            try {
                reader.read_number_token();
                ADD_FAILURE() << "read as a number";
            } catch (const json::ParseError& e) {
                // Offsets count from 0 and columns from 1: "1e+" breaks off at offset 3, so the
                // message names column 4.
                EXPECT_EQ(e.message, "JSON invalide ligne 1 colonne " + std::to_string(c.stop + 1) +
                                         " : nombre invalide");
            }
        } else {
            json::Reader reader(c.text);
            EXPECT_EQ(reader.read_number_token(), std::string_view(c.text).substr(0, c.end));
        }
    }
}

// Whether an entry is held as a compact record is decided once, by compact_form on the entry as
// loading brings it up to date; loading reads the usual entries straight from the text, and
// must come to the same record as that decision, or leave the entry to it.
TEST(KnowledgeJson, LoadingDecidesTheRecordAsTheValueRuleDoes) {
    // None of the entries carries this time, so a timestamp filled in by loading can be told from
    // one that was read.
    constexpr double NOW = 1234.5;
    // The table gives no expected verdict, only inputs on which both routes must agree. Many rows
    // sit at an edge: 8 and 9 best moves, 255 and 256 as a move, 2147483647 and 2147483648 as a
    // depth, or the same number written as 1, 1.0 and 1e0.
    const char* const entries[] = {
        R"({"outcome": "win", "confidence": 1.0, "depth_analyzed": 3, "timestamp": 17.25})",
        R"({"timestamp": 17.25, "depth_analyzed": 3, "confidence": 0.5, "outcome": "lose"})",
        R"({"outcome": "unknown", "confidence": 0.5, "depth_analyzed": 0, "timestamp": 1.0,
            "best_moves": [2, 4, 6, 8, 10, 12, 14, 16]})",
        R"({"outcome": "win", "best_moves": [2, 4, 6, 8, 10, 12, 14, 16, 18]})",
        R"({"best_moves": [255, 0]})",
        R"({"best_moves": [256]})",
        R"({"best_moves": [-1]})",
        R"({"best_moves": [2.0]})",
        R"({"best_moves": []})",
        R"({"depth": 4})",
        R"({"depth": 4, "depth_analyzed": 4})",
        R"({"depth": 4, "depth_analyzed": 5})",
        R"({"depth_analyzed": 2147483647, "depth": 2147483647})",
        R"({"depth_analyzed": 2147483648})",
        R"({"depth_analyzed": -2147483648})",
        R"({"depth_analyzed": -0})",
        R"({"depth_analyzed": 1.0})",
        R"({"depth_analyzed": 1e2})",
        R"({"confidence": 1})",
        R"({"confidence": 1e0})",
        R"({"confidence": 1E-7})",
        R"({"confidence": 0.50})",
        R"({"confidence": -0.0})",
        R"({"confidence": 1e400})",
        R"({"confidence": 1.00000000000000000001})",
        R"({"timestamp": "now"})",
        R"({"outcome": "WIN"})",
        R"({"outcome": "win"})",
        R"({"outcome": 1})",
        R"({"outcome": "win", "outcome": "lose"})",
        R"({"outcome": "win", "note": "kept"})",
        R"({"confidence": 0.5, "outcome": "win", "depth_analyzed": 1, "timestamp": 2.0,
            "best_moves": [3], "depth": 1})",
        R"({})",
        R"({ "outcome" : "lose" , "confidence" : 0.25 })",
    };
    for (const char* entry : entries) {
        SCOPED_TRACE(entry);
        kb::Board loaded;
        const auto err =
            kb::parse_file(std::string(R"({"sequences": {"2": )") + entry + "}}", NOW, loaded);
        ASSERT_FALSE(err.has_value()) << *err;
        ASSERT_EQ(loaded.size(), 1u);

        json::Reader reader(entry);
        json::Value v = reader.read_value(1);
        // This repeats on the parsed value what loading does to the entry. {"depth": 4} gains
        // depth_analyzed 4, while an entry with depth 4 and depth_analyzed 5 keeps both as they
        // are. It must come before compact_form, which judges the completed entry.
        if (v.find("depth") && !v.find("depth_analyzed")) v.set("depth_analyzed", *v.find("depth"));
        // Only a missing timestamp is filled in; the text "now" counts as present and stays.
        if (!v.find("timestamp")) v.set("timestamp", json::Value::number_float(NOW));
        const std::optional<kb::Slot> decided = kb::compact_form(v);

        const kb::Slot& got = loaded.slot(0);
        // This has to stop the test on a mismatch, because the lines below dereference decided or
        // read the slot as a compact record.
        ASSERT_EQ(!got.general(), decided.has_value());
        if (!decided) {
            // For a general entry only the member names are compared, which shows that loading
            // added the same members; the values are not checked here.
            EXPECT_EQ(loaded.to_value(0).names, v.names);
            continue;
        }
        EXPECT_EQ(got.shape, decided->shape);
        EXPECT_EQ(got.outcome, decided->outcome);
        EXPECT_EQ(got.confidence, decided->confidence);
        // The row with confidence -0.0 needs this, since the comparison above passes for either
        // zero.
        EXPECT_EQ(std::signbit(got.confidence), std::signbit(decided->confidence));
        EXPECT_EQ(got.timestamp, decided->timestamp);
        EXPECT_EQ(got.depth, decided->depth);
        // The loop below indexes both arrays by got.nbest, so unequal counts must end the test
        // first.
        ASSERT_EQ(got.nbest, decided->nbest);
        for (int i = 0; i < got.nbest; ++i) EXPECT_EQ(got.best[i], decided->best[i]);
    }
}

// One table of the record's member names: the loader, the record and the entry readers agree.
TEST(KnowledgeJson, MemberNamesAndKindsMatch) {
    // The loop relies on the enumerators from OUTCOME to DEPTH being consecutive; one added
    // outside that range would go untested.
    for (int k = kb::Slot::OUTCOME; k <= kb::Slot::DEPTH; ++k) {
        const auto kind = static_cast<kb::Slot::Member>(k);
        EXPECT_EQ(kb::member_kind(kb::member_name(kind)), kind) << kb::member_name(kind);
    }
    // Near misses in case, trailing space and length show that names are matched whole and
    // exactly.
    for (const char* other : {"", "Outcome", "depth ", "best_move", "score"}) {
        EXPECT_EQ(kb::member_kind(other), kb::Slot::NONE) << other;
    }
}

TEST(KnowledgeJson, TextsTakeJsonEscapesAndKeepUtf8) {
    const struct {
        // A std::string with an explicit length is needed for the row with an embedded zero byte,
        // which a plain C string would cut to "nul".
        std::string in;
        std::string out;
    } cases[] = {
        {"plain", "\"plain\""},
        {"a\"b\\c", R"("a\"b\\c")"},
        {"\n\r\t\b\f", R"("\n\r\t\b\f")"},
        {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\x7f\""},
        {std::string("nul\0x", 5), R"("nul\u0000x")"},
        {"séquences 📚", "\"séquences 📚\""},
        {"/", "\"/\""},
    };
    for (const auto& c : cases) {
        std::string s;
        json::append_quoted(s, c.in);
        EXPECT_EQ(s, c.out);
        // And back.
        json::Reader r(s);
        std::string back;
        r.read_string(back);
        EXPECT_EQ(back, c.in);
    }
}

// Puts the parsed value straight into an Entry without going through parse_file, so nothing is
// filled in and the members keep the kinds the text gave them. The text may be any JSON value,
// such as [1,2].
Entry entry_of(const std::string& text) {
    json::Reader r(text);
    auto impl = std::make_shared<Entry::Impl>();
    impl->value = r.read_value();
    Entry e;
    e.impl = impl;
    return e;
}

TEST(KnowledgeJson, EntryReadersNeverFail) {
    // An integer 1 counts as exactly one, but true and "1" read as confidence 0. One unusable move
    // empties the whole list: [1,"2"] gives no moves, and neither does 1.0 or a number too large
    // for int. Range is not enforced, so -0.5 comes back unchanged, and 1E400 as a timestamp
    // becomes infinity.
    const struct {
        const char* json;
        std::optional<std::string> outcome;
        double confidence;
        bool exactly_one;
        std::optional<double> timestamp;
        std::vector<int> best;
    } cases[] = {
        {R"({"outcome":"win","confidence":1.0,"timestamp":2.5,"best_moves":[3,4]})",
         "win",
         1.0,
         true,
         2.5,
         {3, 4}},
        {R"({"outcome":"lose","confidence":1,"timestamp":7})", "lose", 1.0, true, 7.0, {}},
        {R"({"confidence":0.995})", std::nullopt, 0.995, false, std::nullopt, {}},
        {R"({"outcome":1,"confidence":"1","timestamp":"now","best_moves":[1,"2"]})",
         std::nullopt,
         0.0,
         false,
         std::nullopt,
         {}},
        {R"({"confidence":true,"best_moves":[1.0]})", std::nullopt, 0.0, false, std::nullopt, {}},
        {R"({"best_moves":[99999999999]})", std::nullopt, 0.0, false, std::nullopt, {}},
        {R"({"outcome":"draw","confidence":-0.5,"best_moves":{}})",
         "draw",
         -0.5,
         false,
         std::nullopt,
         {}},
        {R"({"confidence":1e-400,"timestamp":1E400})", std::nullopt, 0.0, false,
         std::numeric_limits<double>::infinity(), {}},
        {R"([1,2])", std::nullopt, 0.0, false, std::nullopt, {}},
        {R"("win")", std::nullopt, 0.0, false, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const Entry e = entry_of(c.json);
        EXPECT_EQ(e.outcome(), c.outcome);
        EXPECT_EQ(e.confidence(), c.confidence);
        EXPECT_EQ(e.confidence_is_exactly_one(), c.exactly_one);
        EXPECT_EQ(e.timestamp(), c.timestamp);
        EXPECT_EQ(e.best_moves(), c.best);
        EXPECT_EQ(e.is_object(), c.json[0] == '{');
    }
    // A default Entry has to behave as an empty object, not as a null value.
    EXPECT_TRUE(Entry().is_object());
    EXPECT_EQ(Entry().to_json(), "{}");
}

TEST(KnowledgeJson, MadeEntriesAndNonFiniteNumbers) {
    const Entry e = Entry::make("win", 1.0, 0, 1734265805.03, {19, 17});
    EXPECT_EQ(
        e.to_json(),
        R"({"outcome":"win","confidence":1.0,"depth_analyzed":0,"timestamp":1734265805.03,"best_moves":[19,17]})");
    // No JSON form for these: written as null so that the file stays readable.
    const Entry nan = Entry::make("unknown", std::numeric_limits<double>::quiet_NaN(), 0, 1.0, {});
    // With an empty move list the best_moves member is left out altogether, not written as [].
    EXPECT_EQ(nan.to_json(),
              R"({"outcome":"unknown","confidence":null,"depth_analyzed":0,"timestamp":1.0})");
    // The accessor gives 0.0 for it, so callers can compare confidences without meeting a NaN.
    EXPECT_EQ(nan.confidence(), 0.0);
}

}  // namespace
}  // namespace tolvane
