// The MFC exceptions the system's code raises and catches besides the
// archive's (afx/archive.h). They are thrown by value and caught by
// reference.
#pragma once

#include <exception>
#include <string>

class CException : public std::exception {
 public:
  explicit CException(std::string message = "exception") : m_message(std::move(message)) {}
  const char* what() const noexcept override { return m_message.c_str(); }

 private:
  std::string m_message;
};

// An argument out of its range, such as an index past the end of a list.
class CInvalidArgException : public CException {
 public:
  explicit CInvalidArgException(std::string message = "invalid argument") : CException(std::move(message)) {}
};

// Throws CInvalidArgException.
[[noreturn]] inline void AfxThrowInvalidArgException() { throw CInvalidArgException(); }
