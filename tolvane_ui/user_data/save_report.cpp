/*
 * Prints a save's outcome only when it differs from the one held in `failing_`: failures A, A, B,
 * then two successes give three lines. The mutex covers comparison and print together.
 */
#include "save_report.hpp"

#include <iostream>

namespace tolvane {

void SaveReport::operator()(const std::optional<std::string>& failure) {
    try {
        std::lock_guard lock(mutex_);
        if (failure) {
            if (failing_ != failure) {
                std::cout << "❌ Erreur sauvegarde " << what_ << ": " << *failure << std::endl;
            }
            failing_ = failure;
        } else if (failing_) {
            std::cout << "✅ Sauvegarde " << what_ << " rétablie" << std::endl;
            failing_.reset();
        }
    } catch (...) {
    }
}

}  // namespace tolvane
