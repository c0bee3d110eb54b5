// The two steps every doubly linked list of pooled world nodes shares (pointer nodes, entry-info
// nodes): a node goes in at the head, and a node comes out wherever it is, the head moving on
// when it was first. A node type has `previous` and `next`.
#pragma once

template <class Node> void LinkNodeAtHead(Node*& first, Node* node)
{
    node->previous = nullptr;
    node->next = first;
    if (first)
        first->previous = node;
    first = node;
}

template <class Node> void UnlinkNode(Node*& first, Node* node)
{
    if (node->previous)
        node->previous->next = node->next;
    else if (first == node)
        first = node->next;
    if (node->next)
        node->next->previous = node->previous;
    node->previous = nullptr;
    node->next = nullptr;
}
