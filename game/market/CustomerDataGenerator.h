// Makes a random fair customer: which goods it wants and which three questions
// it asks, drawn without replacement from a fixed pool of five per goods. The
// pools are built once, on first use, and shared read-only by every customer.
// Called by Customer when it is set up; random numbers come from the World's
// seeded generator, so a fixed seed repeats the same customers.
#pragma once

#include <array>
#include <vector>

#include "engine/core/Random.h"
#include "game/market/CustomerData.h"
#include "game/market/QuestionData.h"

namespace game {

class CustomerDataGenerator {
  public:
    using Pool = std::array<QuestionData, 5>;

    static const Pool& fishLampQuestions();
    static const Pool& lubanLockQuestions();
    static const Pool& mugwortHammerQuestions();
    // The pool of the given goods.
    static const Pool& PoolOf(ItemType t);

    // A new customer with its goods (each equally likely) and three questions
    // of that goods' pool in random order; customerName stays empty.
    static CustomerData GenerateRandomCustomer(eng::Random& random);

    // Up to `count` distinct questions of `pool`, in the order drawn; the
    // whole pool shuffled when `count` is larger than it.
    static std::vector<const QuestionData*> GetRandomQuestions(const QuestionData* pool, int poolSize,
                                                               int count, eng::Random& random);

    CustomerDataGenerator() = delete;
};

}  // namespace game
