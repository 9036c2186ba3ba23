// The finitary Veblen function phi(a_n, ..., a_0) with n >= 2 on the terms
// psi_0(beta) from Gamma_0 = phi(1,0,0) up to (not including) the small Veblen
// ordinal psi_0(Omega^{Omega^omega}): which terms are its values, and their
// arguments. Stateless; the arguments are new top-level arrays.
#pragma once
#include <cstdint>

#include "ordinal/ord.h"

// Whether psi_0(beta) is phi(a_n, ..., a_0) with 3 <= n + 1 <=
// ORD_VEBLEN_MAX_ARGUMENTS, below the small Veblen ordinal. beta in normal form.
bool Ord_veblen_n_applies(Ord beta);
// n + 1, the number of arguments, where Ord_veblen_n_applies holds.
uint32_t Ord_veblen_n_count(Ord beta);
// The argument a_k (k from n down to 0), where Ord_veblen_n_applies holds: a
// sum of index terms (c, 0, b) standing for omega^b.c, as the epsilon and
// Veblen forms write theirs (ordinal/markup.h). A new top-level array
// (Ord_freetop); subscripts and arguments shared with beta.
Ord Ord_veblen_n_arg(Ord beta, uint32_t k);
// Whether every index term of every argument names what it stands for
// (Ord_index_exact), so that the text varphi(...) is the ordinal's.
bool Ord_veblen_n_exact(Ord beta, bool power);
