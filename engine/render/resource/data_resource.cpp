/*
 * Copies a data holder and serves its integer and its text as parameters, passing other parameter
 * numbers to the base class.
 */
#include "engine/render/resource/data_resource.h"

#include "engine/render/resource/resource_clone.h"

Resource* DataResource::clone()
{
    DataResource* copy = new DataResource(name.c_str(), flags);
    copyResourceBase(*this, *copy);
    // The constructor makes type 19, so a texts table needs its 18 carried over.
    copy->type = type;
    copy->value = value;
    copy->text = text;
    return copy;
}

int DataResource::getParami(int param)
{
    return param == DATA_PARAM_VALUE ? value : Resource::getParami(param);
}

bool DataResource::setParami(int param, int value)
{
    if (param != DATA_PARAM_VALUE)
        return Resource::setParami(param, value);
    this->value = value;
    return true;
}

const char* DataResource::getParamstr(int param)
{
    return param == DATA_PARAM_TEXT ? text.c_str() : Resource::getParamstr(param);
}

bool DataResource::setParamstr(int param, const char* value)
{
    if (param != DATA_PARAM_TEXT)
        return Resource::setParamstr(param, value);
    // A null text is stored as empty, since a std::string cannot be assigned from null.
    text = value != nullptr ? value : "";
    return true;
}
