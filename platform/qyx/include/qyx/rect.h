#pragma once
// Rectangle of the base library: left, top, right and bottom in pixels, all
// 0 when default-constructed.
namespace QYX_BaseHelper {

struct chRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  chRect() = default;
  chRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const chRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const chRect& o) const { return !(*this == o); }
};

}  // namespace QYX_BaseHelper
