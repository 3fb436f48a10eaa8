#pragma once
// The engine's containers: the standard containers over labelled allocators.
// orvostl::vector<T> is labelled "OrvoSTL vector" unless made with an
// allocator of its own, for example
//   orvostl::vector<Node> nodes(qx::StdAllocator<Node>("VFS::Node", "vfs"));

#include <deque>
#include <functional>
#include <list>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "qx/OrvoSTLAllocator.h"

namespace orvostl {

template <class T>
using vector = std::vector<T, qx::StdAllocator<T, qx::labels::Vector>>;

template <class T>
using deque = std::deque<T, qx::StdAllocator<T, qx::labels::Deque>>;

template <class T>
using list = std::list<T, qx::StdAllocator<T, qx::labels::List>>;

template <class K, class V, class Less = std::less<K>>
using map = std::map<K, V, Less, qx::StdAllocator<std::pair<const K, V>, qx::labels::Map>>;

template <class K, class Less = std::less<K>>
using set = std::set<K, Less, qx::StdAllocator<K, qx::labels::Set>>;

template <class K, class V, class Hash = std::hash<K>, class Eq = std::equal_to<K>>
using hash_map = std::unordered_map<K, V, Hash, Eq, qx::StdAllocator<std::pair<const K, V>, qx::labels::HashMap>>;

template <class K, class Hash = std::hash<K>, class Eq = std::equal_to<K>>
using hash_set = std::unordered_set<K, Hash, Eq, qx::StdAllocator<K, qx::labels::HashMap>>;

// 8-bit string with the engine's labels.
using string = std::basic_string<char, std::char_traits<char>, qx::StdAllocator<char, qx::labels::BasicString>>;

}  // namespace orvostl
