// The exceptions of the database access layer. Every class carries only its
// message; the class tells the caller which kind of operation failed.
#pragma once

#include <stdexcept>
#include <string>

namespace dbaccess {

class ECBError : public std::runtime_error {
public:
    explicit ECBError(const std::string& message) : std::runtime_error(message) {}
};

#define DBACCESS_ERROR_CLASS(Name, Parent)                                  \
    class Name : public Parent {                                            \
    public:                                                                 \
        explicit Name(const std::string& message) : Parent(message) {}      \
    };

DBACCESS_ERROR_CLASS(ECBEngineError, ECBError)
DBACCESS_ERROR_CLASS(ECBDataSourceError, ECBError)
DBACCESS_ERROR_CLASS(ECBOpenError, ECBDataSourceError)
DBACCESS_ERROR_CLASS(ECBTagError, ECBDataSourceError)
DBACCESS_ERROR_CLASS(ECBFieldError, ECBDataSourceError)
DBACCESS_ERROR_CLASS(ECBScopeError, ECBDataSourceError)
DBACCESS_ERROR_CLASS(ECBFilterError, ECBDataSourceError)
DBACCESS_ERROR_CLASS(ECBCreateError, ECBDataSourceError)
DBACCESS_ERROR_CLASS(ECBIndexError, ECBDataSourceError)
DBACCESS_ERROR_CLASS(ECBQueryError, ECBDataSourceError)
DBACCESS_ERROR_CLASS(ECBUniqueTagViolation, ECBDataSourceError)
DBACCESS_ERROR_CLASS(ECBMasterError, ECBError)
DBACCESS_ERROR_CLASS(ECBDictionaryError, ECBError)
DBACCESS_ERROR_CLASS(ECBParseError, ECBError)

#undef DBACCESS_ERROR_CLASS

// The dataset layer's errors stand beside the tree, as the platform's
// database errors do.
class EDatabaseError : public std::runtime_error {
public:
    explicit EDatabaseError(const std::string& message) : std::runtime_error(message) {}
};

class ECBDataSetError : public EDatabaseError {
public:
    explicit ECBDataSetError(const std::string& message) : EDatabaseError(message) {}
};

}  // namespace dbaccess
