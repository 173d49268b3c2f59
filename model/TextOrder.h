#pragma once
// The order of lists a person reads (template titles, application names): the collation
// of the process's language with letter case ignored, accents still counting. The C and
// POSIX locales name no language; ICU's collation for them keeps every capital before
// every small letter, so the neutral root collation serves there instead.
#include <memory>
#include <string_view>

namespace kestrune {

class CaseIgnoringOrder {
 public:
  CaseIgnoringOrder();
  // True when a sorts before b. Equal texts (case aside) are neither; callers that need
  // a fixed order for them sort stably.
  bool operator()(std::string_view a, std::string_view b) const;

 private:
  struct Collation;
  // Shared, since sorting copies the order; a collator compares from many copies at once.
  std::shared_ptr<const Collation> collation_;
};

}  // namespace kestrune
