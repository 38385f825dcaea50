#pragma once

// The children of a scene node in attach order, linked through the children themselves: attaching and
// detaching a child costs a few pointer writes whatever the number of its siblings, and no allocation. A
// presented build hangs thousands of entity nodes under one parent, each with a light or a camera below it;
// a list that grew an array per parent paid an allocation per child and moved the whole array to take one
// entity out. The list does not own the children: the scene manager deletes nodes.

#include <cstddef>

class SceneNode;

// The links a node keeps to its neighbours in its parent's list. The first child's previous link names the
// last child, so that the list itself keeps only its first and still appends at once; every other previous
// link names the child before, and the last child's next link is null.
struct SiblingLinks
{
    SceneNode* previous = nullptr;
    SceneNode* next = nullptr;
};

class ChildList
{
  public:
    class Iterator
    {
      public:
        explicit Iterator(SceneNode* at) : at_(at) {}
        SceneNode* operator*() const { return at_; }
        inline Iterator& operator++();
        bool operator==(const Iterator& other) const { return at_ == other.at_; }
        bool operator!=(const Iterator& other) const { return at_ != other.at_; }

      private:
        SceneNode* at_;
    };

    ChildList() = default;
    ChildList(const ChildList&) = delete;
    ChildList& operator=(const ChildList&) = delete;

    Iterator begin() const { return Iterator(first_); }
    Iterator end() const { return Iterator(nullptr); }
    SceneNode* front() const { return first_; }
    // Counted by walking the list: nothing on a node's way counts its children, and the count would take a
    // word in every node.
    inline size_t size() const;
    bool empty() const { return first_ == nullptr; }

    // child must be in no list.
    inline void append(SceneNode* child);
    // child must be in this list.
    inline void remove(SceneNode* child);
    // Forgets every child without touching them (they may be deleted already).
    void forgetAll() { first_ = nullptr; }

  private:
    SceneNode* first_ = nullptr;
};
