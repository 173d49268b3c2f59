/*
 * Orders texts with an ICU collator, built by the constructor and shared by copies of the order;
 * if there is none or a comparison fails, case-folded keys decide.
 */
#include "model/TextOrder.h"

#include <string>

#include <unicode/coll.h>
#include <unicode/locid.h>

#include "model/TextCompare.h"

namespace kestrune {

struct CaseIgnoringOrder::Collation {
  std::unique_ptr<icu::Collator> collator;
};

CaseIgnoringOrder::CaseIgnoringOrder() {
  auto collation = std::make_shared<Collation>();
  icu::Locale locale = icu::Locale::getDefault();
  if (std::string_view(locale.getVariant()) == "POSIX" || *locale.getLanguage() == '\0')
    locale = icu::Locale::getRoot();
  UErrorCode status = U_ZERO_ERROR;
  collation->collator.reset(icu::Collator::createInstance(locale, status));
  // A null collator is the sign of failure that operator() looks for.
  if (U_FAILURE(status))
    collation->collator.reset();
  else if (collation->collator)
    collation->collator->setStrength(icu::Collator::SECONDARY);  // letters and accents count, case does not
  // From here on the collator is reached only as part of a const object, so its strength must be
  // set before.
  collation_ = std::move(collation);
}

// "Mail" and "mail" give false both ways round, while "resume" sorts before "résumé".
bool CaseIgnoringOrder::operator()(std::string_view a, std::string_view b) const {
  if (collation_->collator) {
    UErrorCode status = U_ZERO_ERROR;
    auto result = collation_->collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                                    icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (U_SUCCESS(status)) return result == UCOL_LESS;
  }
  // Without a collator: code point order of the case-folded texts.
  return textKeyIgnoringCase(a) < textKeyIgnoringCase(b);
}

}  // namespace kestrune
