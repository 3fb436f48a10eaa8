// The engine's string, the byte vector and the database's byte table: their
// template members that the engine calls out of line, compiled with the
// libraries' optimisation and linked ahead of a test executable's own
// objects.
//
// A test executable's code is compiled without optimisation, and each of
// its objects carries copies of the inline and template functions it uses;
// the linker keeps the first copy it meets, the test objects' unoptimised
// one, for the code under test too. The database's byte tables then grow a
// call per byte (a full data area, 512 MB, took 12 s of CPU under the
// address checker). Linked first, these copies are the ones kept: the same
// source, compiled as the libraries compile it.

#include "qx/QXString.h"
#include "qx/OrvoSTL.h"
#include "qx/serialization/ExtendableArray.h"

template class std::vector<uint8_t, qx::StdAllocator<uint8_t, qx::labels::Vector, qx::OrvoSTLAllocator>>;
template class qx::serialization::ExtendableArray<uint8_t>;
template class std::basic_string<wchar_t, std::char_traits<wchar_t>, qx::StdStringAllocator<wchar_t>>;

// The standard byte vector, which the tests' byte builders and the fuzz
// replays fill a byte or a range at a time, and the readers under test
// read from: its members and the range inserts those use.
template class std::vector<uint8_t>;
template std::vector<uint8_t>::iterator std::vector<uint8_t>::insert(std::vector<uint8_t>::const_iterator,
                                                                     std::vector<uint8_t>::const_iterator,
                                                                     std::vector<uint8_t>::const_iterator);
template std::vector<uint8_t>::iterator std::vector<uint8_t>::insert(std::vector<uint8_t>::const_iterator,
                                                                     std::string::const_iterator,
                                                                     std::string::const_iterator);
template std::vector<uint8_t>::iterator std::vector<uint8_t>::insert(std::vector<uint8_t>::const_iterator,
                                                                     const uint8_t*, const uint8_t*);
