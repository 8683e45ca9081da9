#pragma once
// What the children and the examination benchmarks share: the children's names and the class
// levels of their school.

#include <QString>

namespace yb::bench {

inline const char* const k_surnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周"};
inline const char* const k_given[] = {"子涵", "欣怡", "梓轩", "浩然", "雨桐", "宇航", "思彤", "俊杰",
                                      "诗涵", "博文", "一诺", "可馨", "明轩", "语嫣", "天佑"};
inline const char* const k_levels[] = {"大", "中", "小", "托"};

/// The surname of child `i` (also his parents' names).
inline QString surname_of(int i) {
    return QString::fromUtf8(k_surnames[i % 10]);
}

/// The name of child `i`: ten surnames and fifteen given names make 150 different names.
inline QString child_name(int i) {
    return surname_of(i) + QString::fromUtf8(k_given[(i / 10) % 15]);
}

} // namespace yb::bench
