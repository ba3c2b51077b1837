// The table the rule tests of the catalog readers walk, for every format alike: each
// message's sample (catalog_sample_test_util.h) becomes a row per field, holding its value
// written in each form of the format and the extremes of its kind, so that the rules are
// compiled once rather than once for every field of every message.
//
// A format F gives:
//   F::kForms                       the forms it writes a message in, an std::array of an enum
//   F::kUnset                       what an optional field takes as unset (nil, null)
//   F::put(out, form, value)        writes a value in a form
//   F::boundaries(kind, message)    the extremes of a kind, each {text, outcome, ...};
//                                   `message` names the message the field holds or lists
//   F::outcome<M>(input, expected)  "ok" or the failure text of reading M from the input;
//                                   given `expected`, what was read must equal it
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/proto/catalog_fields.h"
#include "support/catalog_sample_test_util.h"

namespace velmoran::testing {

template <typename F>
using Boundaries = decltype(F::boundaries(FieldKind{}, std::string_view()));

template <typename F>
struct FieldCase {
  std::string_view name;
  Presence presence;
  std::array<std::string, F::kForms.size()> value;  // the sample's value written in each form
  Boundaries<F> boundaries;
};

template <typename F>
struct MessageCase {
  std::string_view name;
  std::vector<FieldCase<F>> fields;
  // "ok" or the failure text of reading the input; with `whole`, what was read must be the
  // sample.
  std::function<std::string(std::string_view input, bool whole)> outcome;
};

template <typename F, typename Form>
const std::string& value_of(const FieldCase<F>& field, Form form) {
  return field.value[static_cast<std::size_t>(form)];
}

// The extremes of a kind; an optional field takes the unset text as unset.
template <typename F>
Boundaries<F> field_boundaries(FieldKind kind, bool optional, std::string_view message) {
  Boundaries<F> cases = F::boundaries(kind, message);
  if (!optional) return cases;
  std::erase_if(cases, [](const auto& c) { return c.text == F::kUnset; });
  cases.push_back({std::string(F::kUnset), "ok"});
  return cases;
}

// The row of a field with a value of type T, made once for every field of that type.
template <typename F, typename T>
FieldCase<F> field_case(std::string_view name, Presence presence, FieldKind kind, const T& value) {
  FieldCase<F> row{
      name, presence, {}, field_boundaries<F>(kind, kIsOptional<T>, held_message<T>())};
  for (const auto form : F::kForms) F::put(row.value[static_cast<std::size_t>(form)], form, value);
  return row;
}

template <typename F, CatalogMessage M>
MessageCase<F> message_case() {
  const M full = sample<M>(2);
  MessageCase<F> message{CatalogFields<M>::name, {}, [full](std::string_view input, bool whole) {
                           return F::template outcome<M>(input, whole ? &full : nullptr);
                         }};
  for_each_catalog_field<M>([&](const auto& field) {
    message.fields.push_back(field_case<F>(field.name, field.presence, field.kind, field.of(full)));
  });
  return message;
}

}  // namespace velmoran::testing
