/*
 * Validates a JSON value against a schema by walking both together. Each level first refuses
 * keywords it does not know, then applies the rules on the value itself, then descends into the
 * members of an object, and last tries the combined schemas. The recursion carries the path along,
 * and the first problem text found is passed up unchanged. An empty string stands for a match
 * throughout, and the combined rules rely on that.
 */
#pragma once

#include "engine/base/DateTime.h"
#include "engine/base/Json.h"

#include <string>

namespace zoo::test {

// Checks a value against the part of JSON Schema that the project's schemas use: type, const, enum,
// format (uuid, date-time), minLength, minimum, required, properties, additionalProperties (false), oneOf,
// anyOf, not. Returns the first problem found, with the path to it, or an empty string. A keyword outside
// that part is a problem too, so a schema cannot silently ask for more than is checked. A lower-case UUID
// (8-4-4-4-12 hexadecimal digits), or a UTC time the engine reads back.
inline bool HasFormat(const std::string& format, const std::string& text) {
    if (format == "uuid") {
        // 32 digits and 4 dashes.
        if (text.size() != 36) {
            return false;
        }
        for (std::size_t i = 0; i < text.size(); ++i) {
            const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
            const char c = text[i];
            // At 8, 13, 18 and 23 only a dash will do, elsewhere only a digit or a to f, so "A" is
            // refused.
            if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
                return false;
            }
        }
        return true;
    }
    engine::DateTime moment;
    // A format name other than these two gives false, so the caller reports it as a problem. The Z
    // is asked for separately, which refuses a time written with an offset such as +02:00.
    return format == "date-time" && text.ends_with('Z') && engine::DateTime::TryParseIso(text, moment);
}

inline std::string SchemaProblem(const engine::Json& schema, const engine::Json& value,
                                 const std::string& where = "$") {
    // The spaces around each name, and around the keyword looked up, make the search match whole
    // words: "min" is not found although "minimum" is in the list.
    static const std::string Known =
        " $schema $id title description type const enum format minLength minimum required properties "
        "additionalProperties oneOf anyOf not ";
    for (const auto& [keyword, rule] : schema.AsObject()) {
        if (Known.find(" " + keyword + " ") == std::string::npos) {
            return where + ": the schema's keyword \"" + keyword + "\" is not checked";
        }
    }
    auto isType = [&](const std::string& type) {
        return (type == "object" && value.IsObject()) || (type == "string" && value.IsString()) ||
               (type == "integer" && value.IsInt()) || (type == "number" && value.IsNumber()) ||
               (type == "null" && value.IsNull()) || (type == "boolean" && value.IsBool()) ||
               (type == "array" && value.IsArray());
    };
    if (const engine::Json* type = schema.Find("type")) {
        bool any = false;
        if (type->IsString()) {
            any = isType(type->AsString());
        } else {
            // The rule may be a list of type names, of which one has to fit: ["string", "null"]
            // takes both a text and a null.
            for (const engine::Json& one : type->AsArray()) {
                any = any || isType(one.AsString());
            }
        }
        if (!any) {
            return where + ": is not of the type " + type->Dump();
        }
    }
    if (const engine::Json* only = schema.Find("const"); only && !(*only == value)) {
        return where + ": is " + value.Dump() + ", not " + only->Dump();
    }
    if (const engine::Json* choices = schema.Find("enum")) {
        bool found = false;
        for (const engine::Json& choice : choices->AsArray()) {
            found = found || choice == value;
        }
        if (!found) {
            return where + ": " + value.Dump() + " is none of " + choices->Dump();
        }
    }
    // Format and length apply to strings only. A value of another type passes them, and it is the
    // type rule that has to refuse it.
    if (value.IsString()) {
        if (const engine::Json* format = schema.Find("format");
            format && !HasFormat(format->AsString(), value.AsString())) {
            return where + ": \"" + value.AsString() + "\" is not a " + format->AsString();
        }
        if (const engine::Json* least = schema.Find("minLength");
            least && static_cast<std::int64_t>(value.AsString().size()) < least->AsInt()) {
            return where + ": is shorter than " + least->Dump();
        }
    }
    // The bound itself is allowed: with a minimum of 0, 0 passes and -1 does not. Values that are
    // not numbers are passed over.
    if (const engine::Json* least = schema.Find("minimum");
        least && value.IsNumber() && value.AsDouble() < least->AsDouble()) {
        return where + ": is below " + least->Dump();
    }
    if (value.IsObject()) {
        if (const engine::Json* required = schema.Find("required")) {
            for (const engine::Json& key : required->AsArray()) {
                if (!value.Find(key.AsString())) {
                    return where + ": lacks \"" + key.AsString() + "\"";
                }
            }
        }
        const engine::Json* properties = schema.Find("properties");
        const engine::Json* additional = schema.Find("additionalProperties");
        for (const auto& [key, member] : value.AsObject()) {
            // A member with a rule is checked by recursion under a longer path, so a problem in
            // "id" inside "user" is reported at "$.user.id". A member without a rule is accepted
            // unless additionalProperties is false.
            const engine::Json* rule = properties ? properties->Find(key) : nullptr;
            if (rule) {
                if (std::string problem = SchemaProblem(*rule, member, where + "." + key); !problem.empty()) {
                    return problem;
                }
            } else if (additional && additional->IsBool() && !additional->AsBool()) {
                return where + ": has \"" + key + "\", which the schema does not allow";
            }
        }
    }
    // Tries a schema on the same value and keeps only whether it fitted; the text of the problem
    // is dropped, so a failed choice is reported as a count or as no match, without its cause.
    auto matches = [&](const engine::Json& option) { return SchemaProblem(option, value, where).empty(); };
    if (const engine::Json* options = schema.Find("oneOf")) {
        int count = 0;
        for (const engine::Json& option : options->AsArray()) {
            // All choices are tried without stopping at the first match, because two matches are
            // as wrong as none.
            count += matches(option) ? 1 : 0;
        }
        if (count != 1) {
            return where + ": matches " + std::to_string(count) + " of the oneOf choices, not one";
        }
    }
    if (const engine::Json* options = schema.Find("anyOf")) {
        bool any = false;
        for (const engine::Json& option : options->AsArray()) {
            any = any || matches(option);
        }
        if (!any) {
            return where + ": matches none of the anyOf choices";
        }
    }
    // Turned round: here an empty problem text, meaning a match, is the failure.
    if (const engine::Json* forbidden = schema.Find("not"); forbidden && matches(*forbidden)) {
        return where + ": matches what " + forbidden->Dump() + " forbids";
    }
    return {};
}

} // namespace zoo::test
