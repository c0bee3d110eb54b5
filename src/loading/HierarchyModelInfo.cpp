#include "loading/HierarchyModelInfo.h"

#include "world/ColModel.h"

void CHierarchyModelInfo::DeleteRenderObject()
{}

kit::Object* CHierarchyModelInfo::CreateInstance()
{
    return nullptr;
}

kit::Object* CHierarchyModelInfo::CreateInstance(const kit::Matrix&)
{
    return nullptr;
}

kit::Object* CHierarchyModelInfo::GetRenderObject()
{
    return nullptr;
}

void CHierarchyModelInfo::SetClump(kit::Clump*)
{}

void CPedModelInfo::DeleteRenderObject()
{
    CHierarchyModelInfo::DeleteRenderObject();
    delete hitColModel;
    hitColModel = nullptr;
}
