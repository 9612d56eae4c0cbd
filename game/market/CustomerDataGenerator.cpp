/*
 * Draws a customer's wanted goods and its questions from fixed pools. GenerateRandomCustomer picks
 * the goods, PoolOf maps them to their pool, and GetRandomQuestions draws from that pool without
 * repeats. Customers receive pointers into the pools, not copies, which works because the pools
 * are function-local statics that stay in place until the program ends.
 */
#include "game/market/CustomerDataGenerator.h"

#include <algorithm>

namespace game {

namespace {

// The rows below leave out relatedItem; it is stamped here on the by-value copy, so a row cannot
// disagree with its pool.
CustomerDataGenerator::Pool MakePool(ItemType item, std::array<QuestionData, 5> questions) {
    for (QuestionData& q : questions) q.relatedItem = item;
    return questions;
}

}  // namespace

const CustomerDataGenerator::Pool& CustomerDataGenerator::fishLampQuestions() {
    // The number closing each row is the zero-based index of the right answer: 1 in the first row
    // means the second answer, "竹篾".
    static const Pool pool =
        MakePool(ItemType::FishLamp,
                 {{
                     {"制作鱼灯常用的骨架材料是什么？", "金属丝", "竹篾", "塑料条", 1},
                     {"鱼灯在传统民俗活动中常表达什么寓意？", "团圆美满", "年年有余", "步步高升", 1},
                     {"以下哪个地区的鱼灯较为有名？", "安徽歙县", "河南洛阳", "四川成都", 0},
                     {"鱼灯的制作步骤一般不包括以下哪一项？", "绘制图案", "烧制陶胚", "绑扎骨架", 1},
                     {"鱼灯舞蹈中常模拟鱼的什么动作？", "飞翔", "跳跃、游动", "跳舞", 1},
                 }});
    return pool;
}

const CustomerDataGenerator::Pool& CustomerDataGenerator::lubanLockQuestions() {
    static const Pool pool =
        MakePool(ItemType::LubanLock,
                 {{
                     {"鲁班锁起源于什么时期？", "春秋时期", "唐朝时期", "清朝时期", 0},
                     {"传统鲁班锁一般由几根木条组成？", "4", "6", "8", 1},
                     {"鲁班锁又被称作什么？", "孔明锁", "同心锁", "长命锁", 0},
                     {"鲁班锁的设计原理基于什么？", "光学原理", "力学原理（榫卯结构）", "声学原理", 1},
                     {"鲁班锁最初的用途是什么？", "儿童玩具", "建筑构件", "装饰摆件", 1},
                 }});
    return pool;
}

const CustomerDataGenerator::Pool& CustomerDataGenerator::mugwortHammerQuestions() {
    // The last question has no question mark.
    static const Pool pool =
        MakePool(ItemType::MugwortHammer,
                 {{
                     {"艾草锤主要用什么原料制作？", "棉花", "艾草", "薰衣草", 1},
                     {"艾草锤的主要功效不包括以下哪一项？", "舒筋活络", "美白养颜", "驱寒暖身", 1},
                     {"制作艾草锤时，艾草一般要经过什么处理？", "腌制", "晾晒", "炙烤", 1},
                     {"以下哪种情况适合使用艾草锤？", "跌打损伤出血时", "缓解肌肉疲劳时", "眼睛疲劳时", 1},
                     {"艾草锤一般采用什么方式使用", "涂抹", "敲击身体部位", "佩戴在身上", 1},
                 }});
    return pool;
}

const CustomerDataGenerator::Pool& CustomerDataGenerator::PoolOf(ItemType t) {
    switch (t) {
        case ItemType::MugwortHammer:
            return mugwortHammerQuestions();
        case ItemType::LubanLock:
            return lubanLockQuestions();
        // Leaves the switch for the return below, which also serves any value outside the enum, so
        // every path returns a pool.
        case ItemType::FishLamp:
            break;
    }
    return fishLampQuestions();
}

CustomerData CustomerDataGenerator::GenerateRandomCustomer(eng::Random& random) {
    CustomerData data;
    static constexpr ItemType kItems[] = {ItemType::FishLamp, ItemType::LubanLock, ItemType::MugwortHammer};
    // The upper bound has to be exclusive: 0, 1 and 2 are the valid indexes of kItems.
    data.interestedItem = kItems[random.Range(0, 3)];
    data.questions.clear();
    const Pool& pool = PoolOf(data.interestedItem);
    std::vector<const QuestionData*> drawn = GetRandomQuestions(pool.data(), int(pool.size()), 3, random);
    data.questions.insert(data.questions.end(), drawn.begin(), drawn.end());
    return data;
}

std::vector<const QuestionData*> CustomerDataGenerator::GetRandomQuestions(const QuestionData* pool,
                                                                           int poolSize, int count,
                                                                           eng::Random& random) {
    std::vector<const QuestionData*> result;
    std::vector<int> candidates;
    // A negative poolSize cast to size_t would ask for a huge reservation, hence the max with 0.
    candidates.reserve(size_t(std::max(poolSize, 0)));
    for (int i = 0; i < poolSize; ++i) candidates.push_back(i);
    for (int n = 0; n < count; ++n) {
        if (candidates.empty()) break;
        const int at = random.Range(0, int(candidates.size()));
        result.push_back(&pool[candidates[size_t(at)]]);
        // Removing the drawn index prevents repeats. From 0 1 2 3 4, at = 2 draws question 2 and
        // leaves 0 1 3 4, where at = 2 would next draw question 3.
        candidates.erase(candidates.begin() + at);
    }
    return result;
}

}  // namespace game
