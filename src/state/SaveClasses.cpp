/*
 * Builds shared, immutable class records and holds their single table, made on the first call; C++
 * makes that safe when threads race to it.
 */
#include "state/SaveClasses.h"

#include <utility>

namespace zoo::savenames {

std::shared_ptr<const nrbf::ClassInfo> MakeClass(std::string name, std::string library,
                                                 std::vector<nrbf::MemberInfo> members) {
    return std::make_shared<const nrbf::ClassInfo>(
        nrbf::ClassInfo{std::move(name), std::move(library), std::move(members)});
}

const SaveClasses& Classes() {
    static const SaveClasses classes;
    return classes;
}

} // namespace zoo::savenames
