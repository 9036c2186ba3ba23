#include "ordinal/arith.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "core/memstack.h"
#include "diag/report.h"
#include "ord_helpers.h"

namespace {

// Rows with the psi forms of powers, epsilons and Veblen values turned off, so
// that hole functions read as the terms they are built from.
const Row PLAIN("110001");

TEST(OrdArith, SuccPredAdd) {
  OrdPool P;
  struct Case {
    const char* op;
    const char* a;
    const char* b;
    const char* result;
  };
  const Case cases[] = {
      {"succ", "0", "", "1"},
      {"succ", "omega.2+3", "", "omega.2+4"},
      {"succ", "psi_{0}(Omega)", "", "epsilon_{0}+1"},
      {"pred", "1", "", "0"},
      {"pred", "0", "", "0"},
      {"pred", "omega+1", "", "omega"},
      {"pred", "omega+5", "", "omega+4"},
      {"pred", "omega", "", "omega"},
      {"add", "0", "0", "0"},
      {"add", "3", "omega", "omega"},
      {"add", "omega", "3", "omega+3"},
      {"add", "omega.2+3", "omega", "omega.3"},
      {"add", "omega+1", "5", "omega+6"},
      {"add", "psi_{0}(Omega)", "psi_{0}(Omega)", "epsilon_{0}.2"},
      {"add", "psi_{0}(Omega)", "Omega_{2}", "Omega_{2}"},
      {"add", "Omega.2+omega", "Omega+7", "Omega.3+7"},
  };
  for (const Case& c : cases) {
    Ord a = P(c.a);
    Ord r = c.op[0] == 's' ? Ord_succ(a) : c.op[0] == 'p' ? Ord_pred(a) : Ord_add(a, P(c.b));
    EXPECT_EQ(ord_text(r), c.result) << c.op << "(" << c.a << ", " << c.b << ")";
    Ord_freetop(r);
  }
}

TEST(OrdArith, UnsignedCoefficientSumWraps) {
  // Kept as the engine's arithmetic: the calculator refuses such sums before adding.
  OrdPool P;
  Ord r = Ord_add(P("omega.4294967294"), P("omega.3"));
  EXPECT_EQ(r.terms[0].coef, 1u);
  Ord_freetop(r);
}

struct HoleCase {
  const char* a;
  const char* fn;
};

TEST(OrdHoles, MakeimpredfnPutsTheHoleAtTheInnermostSuccessorOmega) {
  OrdPool P;
  const HoleCase cases[] = {
      {"Omega", "x"},
      {"Omega.3", "Omega.2+x"},
      {"psi_{1}(Omega_{2})", "psi_{1}(x)"},
      {"Omega_{Omega_{2}}", "Omega_{x}"},
      {"psi_{0}(Omega_{Omega})", "psi_{0}(Omega_{x})"},
      {"psi_{0}(psi_{1}(Omega)+Omega.2)", "psi_{0}(psi_{1}(Omega)+Omega+x)"},
  };
  for (const HoleCase& c : cases) {
    Ord a = P(c.a);
    std::string before;
    ord_snapshot(a, &before);
    Ord f = Ord_makeimpredfn(a);
    EXPECT_EQ(ord_text(f, PLAIN.f), c.fn) << c.a;
    std::set<const void*> in_a, in_f;
    ord_arrays(a, &in_a);
    ord_arrays(f, &in_f);
    for (const void* p : in_f) EXPECT_EQ(in_a.count(p), 0u) << c.a << ": the hole function shares an array";
    std::string after;
    ord_snapshot(a, &after);
    EXPECT_EQ(before, after) << c.a;
    Ord_free(f);
  }
}

TEST(OrdHoles, MakeimpredfnOnARawSumDeepCopiesTheEarlierTerms) {
  // epsilon_0 + Omega_2 as the raw two-term array [(1, 0, Omega), (1, 2, 0)]:
  // as an ordinal it would be Omega_2 alone, Ord_add absorbing epsilon_0.
  OrdPool P;
  Ord omega_big = P("Omega"), two = P("2");
  OrdTerm raw[2] = {{1, Ord{}, omega_big}, {1, two, Ord{}}};
  Ord f = Ord_makeimpredfn(Ord{2, raw});
  EXPECT_EQ(ord_text(f), "epsilon_{0}+x");
  EXPECT_NE(f.terms[0].arg.terms, omega_big.terms);
  Ord_free(f);
}

void report_to_stderr(ReportRecord* r) {
  std::fprintf(stderr, "%s:%d:%d:%s\n", r->file, r->line, r->kind, r->text);
}

TEST(OrdHolesDeathTest, SuccessorArgumentIsFatal) {
  OrdPool P;
  Ord a = P("psi_{0}(Omega+1)");
  EXPECT_EXIT(
      {
        report_handler = report_to_stderr;
        Ord_makeimpredfn(a);
      },
      ::testing::ExitedWithCode(1), "OrdBuchholz:379:5:Successor ordinal argument given to Ord_makeimpredfn");
}

TEST(OrdHoles, SubstSplicesAndListsEveryBuiltArrayInOrder) {
  OrdPool P;
  uint64_t allocs = memstack_heap_allocs, frees = memstack_heap_frees;
  GrowArray owned;
  GrowArray_create(&owned, sizeof(Ord));

  Ord omega_big = P("Omega");
  Ord f1 = Ord_makeimpredfn(P("Omega.3"));  // Omega.2 + x
  Ord r1 = Ord_subst(f1, Ord{}, &owned);
  EXPECT_EQ(ord_text(r1), "Omega.2");
  EXPECT_EQ(r1.count, 1u);
  // Omega.2's new subscript 1 (after its own empty parts) and its empty argument.
  ASSERT_EQ(owned.count, 4u);
  EXPECT_TRUE(Ord_isnatural(GrowArray_at<Ord>(&owned, 2), 1));
  EXPECT_EQ(GrowArray_at<Ord>(&owned, 3).count, 0u);
  Ord_freetop(r1);
  for (uint32_t i = 0; i < owned.count; i++) Ord_freetop(GrowArray_at<Ord>(&owned, i));
  owned.count = 0;

  Ord f2 = Ord_makeimpredfn(P("psi_{1}(Omega_{2})"));  // psi_1(x)
  Ord r2 = Ord_subst(f2, omega_big, &owned);
  EXPECT_EQ(ord_text(r2, PLAIN.f), "psi_{1}(Omega)");
  ASSERT_EQ(owned.count, 4u);
  const Ord* e = GrowArray_items<Ord>(&owned);
  EXPECT_EQ(e[0].count, 0u);  // subscript of the copied subscript 1
  EXPECT_EQ(e[1].count, 0u);  // argument of the copied subscript 1
  EXPECT_TRUE(Ord_isnatural(e[2], 1));
  EXPECT_EQ(e[2].terms, r2.terms[0].sub.terms);
  EXPECT_NE(e[2].terms, f2.terms[0].sub.terms);
  EXPECT_EQ(ord_text(e[3]), "Omega");
  EXPECT_EQ(e[3].terms, r2.terms[0].arg.terms);
  // The spliced term shares Omega's parts.
  EXPECT_EQ(e[3].terms[0].sub.terms, omega_big.terms[0].sub.terms);

  Ord_freetop(r2);
  for (uint32_t i = 0; i < owned.count; i++) Ord_freetop(GrowArray_at<Ord>(&owned, i));
  GrowArray_release(&owned);
  Ord_free(f1);
  Ord_free(f2);
  // Parsed inputs aside, everything built here was released exactly once.
  size_t parsed = 0;
  for (Ord a : P.made) {
    std::set<const void*> s;
    ord_arrays(a, &s);
    parsed += s.size();
  }
  EXPECT_EQ((memstack_heap_allocs - allocs) - parsed, memstack_heap_frees - frees);
}

}  // namespace
