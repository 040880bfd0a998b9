/*
 * Empties the address-book records and copies one contact field by field, so that a record can be
 * used again without values of its former contents. Strings become empty, line and selected photo
 * 0 and flags false. Where a group id is reset it becomes -1, since 0 and 1 are real groups.
 */
#include "Directory/contact_records.h"

#include "Directory/contact_general_model.h"

void ContactGeneralItemData::Reset() {
  m_strDisplayName.clear();
  m_strGroupName.clear();
  m_strOfficeNumber.clear();
  m_strMobileNumber.clear();
  m_strOtherNumber.clear();
  m_strRing.clear();
  m_strPhoto.clear();
  m_nLine = 0;
  m_nSelectedPhoto = 0;
}

void ContactGroupData::Reset() {
  m_strDisplayName.clear();
  m_strRing.clear();
}

void ContactGroupSimpleData::Reset() {
  m_strDisplayName.clear();
  m_nGroupId = -1;
}

void CallLogUpdateData::Reset() {
  m_strNumber1.clear();
  m_strNumber2.clear();
  m_strNumber3.clear();
  m_strDisplayName.clear();
}

namespace NS_DIRECTORY {

void CContactGeneralModel::ItemData::Reset() {
  m_strDisplayName.clear();
  m_strOfficeNumber.clear();
  m_strMobileNumber.clear();
  m_strOtherNumber.clear();
  m_strRing.clear();
  m_strPhoto.clear();
  m_strNameKey.clear();
  m_nLine = 0;
  m_nSelectedPhoto = 0;
  m_nGroupId = -1;
  m_bFavorate = false;
}

// Copies the same fields that Reset clears. A field added to ItemData belongs in both, or a reused
// record keeps its old value.
void CContactGeneralModel::ItemData::Assign(const ItemData& o) {
  m_strDisplayName = o.m_strDisplayName;
  m_strOfficeNumber = o.m_strOfficeNumber;
  m_strMobileNumber = o.m_strMobileNumber;
  m_strOtherNumber = o.m_strOtherNumber;
  m_strRing = o.m_strRing;
  m_strPhoto = o.m_strPhoto;
  m_strNameKey = o.m_strNameKey;
  m_nLine = o.m_nLine;
  m_nSelectedPhoto = o.m_nSelectedPhoto;
  m_nGroupId = o.m_nGroupId;
  m_bFavorate = o.m_bFavorate;
}

void CContactGeneralModel::GroupData::Reset() {
  m_nGroupId = -1;
  m_strDisplayName.clear();
  m_strRing.clear();
  m_bReadOnly = false;
}

}  // namespace NS_DIRECTORY
