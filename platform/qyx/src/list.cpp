/*
 * Hands out nodes of one fixed size from malloc'd blocks. borrow pops a free list, adding a block
 * when it is empty; return_node pushes the node back. Blocks are freed only by the destructor, so
 * no borrowed node may outlive the allocator.
 */
#include "qyx/list.h"

#include <cstdlib>

namespace QYX_AllocHelper {

namespace {
constexpr std::size_t kAlign = alignof(std::max_align_t);
std::size_t RoundUp(std::size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }
}  // namespace

// A free node holds the list link in its own bytes, so it is never smaller than FreeNode.
baseDynamicNodeAlloc::baseDynamicNodeAlloc(std::size_t nodeSize, int nodesPerBlock)
    : m_nNodeSize(RoundUp(nodeSize < sizeof(FreeNode) ? sizeof(FreeNode) : nodeSize)),
      m_nNodesPerBlock(nodesPerBlock < 1 ? 1 : nodesPerBlock) {}

baseDynamicNodeAlloc::~baseDynamicNodeAlloc() {
  while (m_pBlocks) {
    Block* next = m_pBlocks->next;
    std::free(m_pBlocks);
    m_pBlocks = next;
  }
  m_pFree = nullptr;
}

void* baseDynamicNodeAlloc::borrow() {
  if (!m_pFree) {
    std::size_t header = RoundUp(sizeof(Block));
    auto* block =
        static_cast<Block*>(std::malloc(header + m_nNodeSize * static_cast<std::size_t>(m_nNodesPerBlock)));
    if (!block) return nullptr;
    block->next = m_pBlocks;
    m_pBlocks = block;
    char* first = reinterpret_cast<char*>(block) + header;
    // Filled from the back, so a new block's nodes are borrowed in address order.
    for (int i = m_nNodesPerBlock - 1; i >= 0; --i) {
      auto* f = reinterpret_cast<FreeNode*>(first + m_nNodeSize * static_cast<std::size_t>(i));
      f->next = m_pFree;
      m_pFree = f;
    }
  }
  FreeNode* f = m_pFree;
  m_pFree = f->next;
  return f;
}

void baseDynamicNodeAlloc::return_node(void* node) {
  if (!node) return;
  auto* f = static_cast<FreeNode*>(node);
  f->next = m_pFree;
  m_pFree = f;
}

}  // namespace QYX_AllocHelper
