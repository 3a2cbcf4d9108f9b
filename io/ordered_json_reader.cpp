#include "ordered_json_reader.hpp"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tolvane {

namespace {

using Json = nlohmann::ordered_json;
using Members = Json::object_t::Container;  // the vector under the ordered map

// Objects up to this many members find a repeated name by a plain search.
constexpr std::size_t LINEAR_MEMBERS = 16;

// Builds the value from the parser's events. The parser itself keeps no recursion; values are
// placed through a stack of the open containers.
class Builder {
public:
    Json root;

    bool null() { return put(Json(nullptr)); }
    bool boolean(bool b) { return put(Json(b)); }
    bool number_integer(Json::number_integer_t n) { return put(Json(n)); }
    bool number_unsigned(Json::number_unsigned_t n) { return put(Json(n)); }
    bool number_float(Json::number_float_t d, const Json::string_t&) { return put(Json(d)); }
    bool string(Json::string_t& s) { return put(Json(std::move(s))); }
    bool binary(Json::binary_t&) { return false; }  // never produced for JSON text

    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(Json::string_t& name) {
        open_.back().key = std::move(name);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        return false;
    }

private:
    struct Open {
        Json* value;
        std::string key;                                      // of the member to come
        std::unordered_map<std::string, std::size_t> places;  // once the object is large
    };

    // Stores `v` where the parser is, and returns where it went.
    Json* place(Json&& v) {
        if (open_.empty()) {
            root = std::move(v);
            return &root;
        }
        Open& top = open_.back();
        if (top.value->is_array()) {
            auto& items = top.value->get_ref<Json::array_t&>();
            items.push_back(std::move(v));
            return &items.back();
        }
        Members& members = top.value->get_ref<Json::object_t&>();
        if (members.size() < LINEAR_MEMBERS) {
            for (auto& [name, value] : members) {
                if (name == top.key) {
                    value = std::move(v);
                    return &value;
                }
            }
        } else {
            if (top.places.empty()) {
                for (std::size_t i = 0; i < members.size(); ++i) {
                    top.places.emplace(members[i].first, i);
                }
            }
            const auto [it, fresh] = top.places.try_emplace(top.key, members.size());
            if (!fresh) {
                members[it->second].second = std::move(v);
                return &members[it->second].second;
            }
        }
        members.emplace_back(std::move(top.key), std::move(v));
        return &members.back().second;
    }
    bool put(Json&& v) {
        place(std::move(v));
        return true;
    }
    bool open(Json&& container) {
        if (open_.size() >= MAX_JSON_NESTING) return false;
        // The container's place stays put while it is open: its parent grows only after it
        // closes.
        Json* at = place(std::move(container));
        open_.push_back(Open{at, {}, {}});
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }

    std::vector<Open> open_;
};

}  // namespace

std::optional<Json> read_ordered_json(std::string_view text) {
    Builder b;
    try {
        if (!Json::sax_parse(text.data(), text.data() + text.size(), &b)) return std::nullopt;
    } catch (const std::exception&) {
        // The parser reports through the builder; anything thrown is a failure all the same.
        return std::nullopt;
    }
    return std::move(b.root);
}

}  // namespace tolvane
