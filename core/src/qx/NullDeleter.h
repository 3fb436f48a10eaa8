#pragma once
// The deleter of shared pointers to objects that are not theirs to delete:
// function-local singletons and objects owned elsewhere.

#include <boost/core/null_deleter.hpp>

namespace qx {

using null_deleter = boost::null_deleter;

}  // namespace qx
