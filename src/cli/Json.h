#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tollmere::cli::json {

// The text as a JSON string, quotes included. Bytes that are no valid UTF-8 become
// U+FFFD: a computer name from the network may be anything.
std::string quoted(std::string_view text);

// A parsed JSON value: what a report line holds.
struct Value {
    using Object = std::map<std::string, Value, std::less<>>;
    using Array = std::vector<Value>;
    std::variant<std::nullptr_t, bool, double, std::string, std::shared_ptr<Array>, std::shared_ptr<Object>> data;

    bool isNull() const { return std::holds_alternative<std::nullptr_t>(data); }
    const std::string* string() const { return std::get_if<std::string>(&data); }
    const double* number() const { return std::get_if<double>(&data); }
    const Object* object() const
    {
        auto* p = std::get_if<std::shared_ptr<Object>>(&data);
        return p ? p->get() : nullptr;
    }
    // The member Name of an object, or none.
    const Value* member(std::string_view Name) const;
};

// One JSON text, whole; empty with `problem` set when it is not valid JSON.
std::optional<Value> parse(std::string_view text, std::string& problem);

} // namespace tollmere::cli::json
