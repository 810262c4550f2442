#pragma once
#include <string>

// Checks the check digits of a state tax registration number (inscrição estadual) against the
// rules of the state that issued it.
//   IE: the number as typed, any punctuation; "ISENTO" (blanks around allowed) for an exempt producer.
//   UF: the two-letter state code, upper case; a code of no known state has no rule.
// Returns 0 when accepted, 1 when rejected. Pure computation; never raises.
int ValidaInscricaoEstadual(const std::string& IE, const std::string& UF);
